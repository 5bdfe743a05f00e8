// SPDX-License-Identifier: GPL-2.0-or-later
// The text view on the terminal: the second way the terminal shows the PC's
// graphics, where it shows no pictures. It reads the screen's meaning when
// it changed, keeps the keyboard focus (the host core's navigator), draws the
// view and works the controls: Tab, Shift+Tab, Left and Right move the
// focus, Enter and Space click the focused control's middle (unless they
// follow characters typed to the program: then they are its too), a click of
// the terminal's mouse clicks the control drawn there. Up and Down move the
// focus too where the screen has no list or text to move through. Every
// other key is the program's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/meaning.h"
#include "host/navigator.h"
#include "host/terminal/input.h"
#include "host/terminal/text_view.h"
#include "platform/host.h"

namespace host::terminal {

class ViewScreen {
 public:
  explicit ViewScreen(ViewColours colours) : writer_(colours) {}

  // Takes the announcements (the last of note is shown in a line of its
  // own) and the meaning when it changed.
  void Hear(const std::vector<pc::semantics::Announcement>& announcements);
  // A line of the host's own for the announcements' row (the voice failed).
  void Tell(const std::string& line);
  void Refresh();
  // Whether the terminal, `cols` x `rows`, shows something else than it should.
  bool Pending(int cols, int rows);
  // The bytes that bring the terminal up to date; empty when it is.
  std::string Present(int cols, int rows);
  // The terminal's screen no longer shows what was sent.
  void Invalidate() {
    writer_.Invalidate();
    changed_ = true;
  }

  // A key the terminal sent: true when the view took it, false when it goes
  // to the program.
  bool Key(const InputEvent& e);
  // A mouse report in cells: a press on a control clicks it.
  void Mouse(const InputEvent& e);

  // What to say for the focus when it moved or what it shows changed since
  // the last call, the dialog's name first when it came into one; empty:
  // nothing.
  std::string TakeSpokenFocus();

  const Navigator& Focus() const { return navigator_; }

  // Gives the PC a click of the focused control that waits for the
  // program's next poll of the keyboard; the host calls it at each poll
  // where the program waits for the user, as an input script's click comes.
  // True when it gave the click: input the program is to take up.
  bool ApplyClick();
  // Whether a click waits for that poll: the host must not sleep meanwhile.
  bool ClickWaiting() const { return click_.due; }

 private:
  void Click(int x, int y);
  // Whether the screen (the newest dialog) has a list or a text to move
  // through: then Up and Down are the program's.
  bool Scrolls() const;

  Navigator navigator_;
  ViewWriter writer_;
  Meaning meaning_;
  Notice notice_;
  bool noticeAsks_ = false;       // the notice is a question's
  bool askedSeen_ = false;        // and the question was on the screen
  uint64_t seen_ = ~uint64_t{0};  // the PC's change count of `meaning_`
  bool changed_ = true;           // the view must be drawn anew
  int cols_ = 0, rows_ = 0;       // the size last drawn
  TextView shown_;
  struct {
    bool due = false;
    int x = 0, y = 0;
  } click_;
  // Characters were typed to the program at the focus `typedAt_`.
  bool typed_ = false;
  uint32_t typedAt_ = 0;
  Control spoken_;
  uint32_t spokenIn_ = 0;  // the dialog it was in
  bool spokenAny_ = false;
};

// The words a screen reader's voice says for a control.
std::string SpokenControl(const Control& c);

}  // namespace host::terminal
