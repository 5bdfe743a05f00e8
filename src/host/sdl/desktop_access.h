// SPDX-License-Identifier: GPL-2.0-or-later
// The window for a user who does not see it, or does not use a mouse: the
// keyboard focus over the screen's meaning with its frame drawn over the
// picture, the accessibility bus a screen reader reads (AT-SPI), the
// window's own voice where no screen reader speaks (RETROPC_SPEECH=1), and
// F1's help of the host's keys. The window host calls it from its polls and
// waits, its key handling and its presenting; nothing here changes the PC's
// picture, and every key it does not keep goes to the program as before.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/atspi/bridge.h"
#include "host/atspi/model.h"
#include "host/keys.h"
#include "host/navigator.h"
#include "host/picture.h"
#include "host/speech.h"
#include "platform/vga.h"

namespace host {

class DesktopAccess {
 public:
  // `program` names the application ("ZECHOMAT"); `speech`: RETROPC_SPEECH=1;
  // `tell` shows the user a line (the title); `wake` wakes the window's wait
  // from any thread.
  DesktopAccess(SDL_Window* window, std::string program, bool speech,
                std::function<void(const std::string&)> tell, std::function<void()> wake);

  // Each poll and delay of the window's; `waiting`: the program waits for
  // the user. True when it gave the program input (a click or keys for the
  // focused control), which the program is to take up before the host sleeps.
  bool Poll(uint64_t now, bool waiting);
  // A key pressed in the window: true when the host keeps it (Tab,
  // Shift+Tab, Enter or Space on a control, F1), and the program never
  // sees it.
  bool KeyDown(const SDL_KeyboardEvent& e);
  // The user clicked at (x, y) of the PC's screen: the focus goes there.
  void Clicked(int x, int y);
  // When the window must look again without input; kNever: no need.
  uint64_t NextDeadline(uint64_t now) const;
  // The picture to show, with the focus frame over it, and the rectangles
  // that changed with it (`rects` and where the frame was and is).
  const pc::vga::Frame& Overlay(const pc::vga::Frame& picture, std::vector<Rect>& rects, bool& all);

 private:
  void TakeMeaning(uint64_t now, std::vector<atspi::Announcement>& heard);
  void Publish(std::vector<atspi::Announcement> heard);
  void Greet(uint64_t now);
  void SpeakChanges(uint64_t now, const atspi::Tree& before);
  void SpeakTyping(uint64_t now, const std::string& before, const std::string& after);
  void Carry(const Activation& a);
  void FocusMoved(uint64_t now);
  void Help(uint64_t now);
  std::string FocusKey() const;
  bool FrameRect(Rect& r) const;
  atspi::Geometry Where() const;
  bool Voiced() const;

  SDL_Window* window_;
  std::string program_;
  std::function<void(const std::string&)> tell_;
  std::unique_ptr<Speech> speech_;         // RETROPC_SPEECH=1
  std::unique_ptr<atspi::Bridge> bridge_;  // nullptr: no accessibility bus

  Navigator navigator_;
  bool framed_ = false;  // the user moved the focus with the keyboard: the frame shows
  uint64_t changes_ = ~uint64_t{0}, screen_ = ~uint64_t{0};
  std::string json_;
  atspi::Tree tree_;
  bool greeted_ = false;
  std::string lastSpokenKey_;  // the focus the voice last spoke of
  uint64_t builtAt_ = 0, due_ = ~uint64_t{0};
  std::vector<atspi::Announcement> held_;  // for the bridge, with the next tree
  bool published_ = false;
  std::string publishedFocus_;

  // A click the host makes for a control, at the program's next ask for a key.
  std::optional<std::pair<int, int>> click_;
  // Keys the host puts in for a control that answers to keys.
  std::vector<PcKey> keys_;

  pc::vga::Frame overlaid_;
  Rect shownFrame_{};
  bool frameShown_ = false;
};

}  // namespace host
