// SPDX-License-Identifier: GPL-2.0-or-later
// The host's one input policy: what every medium's keys, text and mouse
// become on the PC. The keys the host keeps for itself (Alt+Enter, Ctrl+F5),
// whether a key waits for the text the host's layout gives it or goes as a
// chord (decided from the Ctrl and Alt keys held here, both sides of each,
// never from a toolkit's modifier state), repeats (never of Shift, Ctrl,
// Alt or a lock), and the release of everything held when the medium loses
// the keyboard.
#pragma once

#include <bitset>
#include <cstdint>
#include <string_view>

#include "host/keyboard_input.h"
#include "host/keys.h"

namespace host {

// A physical key going down or up, as a medium reports it.
struct KeyEvent {
  const HostKey* key = nullptr;  // nullptr: a key the PC has not
  bool down = true;
  bool repeat = false;  // the host's auto-repeat
  char letter = 0;      // the letter the host's layout puts on the key (a..z); 0: none
  // The layout's AltGr: that key (a Ctrl or Alt) or what it is held with
  // only selects characters.
  bool altGr = false;
};

// What the host does itself instead of the PC.
enum class HostAction { kNone, kToggleFullScreen, kScreenshot };

class Input {
 public:
  // A key down or up. Returns the host's own action for it (carried out by
  // the medium when it has one), kNone for a key that reached the PC or waits
  // for its text.
  HostAction Key(const KeyEvent& e);
  // The text the host's layout typed for the key last pressed (UTF-8): dropped
  // when that key went as a chord or was the host's.
  void Text(std::string_view utf8);
  void Text(char32_t character);
  // Text without a key of its own (an on-screen keyboard, a paste).
  void Typed(char32_t character) { keyboard_.Type(character); }
  // The medium lost the keyboard: every key held goes up.
  void ReleaseAll();
  // The host's Num Lock and Caps Lock lamps.
  void SyncLocks(bool numOn, bool capsOn) { keyboard_.SyncLocks(numOn, capsOn); }
  // A PC key down or up as it is (the page's virtual keys).
  void Down(PcKey key) { keyboard_.Down(key); }
  void Up(PcKey key) { keyboard_.Up(key); }

  // The pointer at (x, y) of the PC's 640 x 480, kept inside it; a button
  // (0 left, 1 right, 2 middle) down or up.
  void Move(int x, int y);
  void Button(int button, bool down);

  bool Held(uint16_t usb) const { return usb < kUsages && held_[usb]; }

 private:
  static constexpr int kUsages = 256;
  bool Chord() const;

  KeyboardInput keyboard_;
  std::bitset<kUsages> held_;       // keys down on the PC, by USB usage
  std::bitset<kUsages> swallowed_;  // keys the host kept, until they go up
  PcKey sent_[kUsages];             // the PC key each held key went down as
  bool suppressText_ = false;
};

}  // namespace host
