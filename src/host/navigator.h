// SPDX-License-Identifier: GPL-2.0-or-later
// Keyboard focus over the screen's meaning, for the hosts that draw their
// own focus (the window's frame, the terminal's text view): the controls of
// the screen in reading order, Tab and Shift+Tab through them, Enter or Space
// to work the one that has the focus. The focus follows the program (a
// dialog that opens, a list's selection, a field being edited), goes back to
// the control that opened a dialog when it closes, and never falls by itself
// on a control that ends the program or closes a window.
//
// Pure: the host hands in each new meaning and carries out what Activate()
// says; nothing here touches the PC. A host's round, when
// pc::SemanticsChangeCount() moved (in text mode, where the meaning is read
// from the text screen, also pc::vga::ChangeCount()):
//   host::Meaning m;
//   if (host::ParseMeaning(pc::SemanticsJson(), m) && navigator.Update(m)) ... draw the focus
// and on Tab navigator.Next(), on Enter navigator.Activate() (a click at x, y
// for the PC's mouse: move, press and release at a poll of the keyboard).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "host/meaning.h"

namespace host {

// A place the focus can be: a button, a text field, a list (standing on its
// selected row, or its first).
struct Control {
  uint32_t id = 0;                          // the node's; for a list, its row's
  MeaningRole role = MeaningRole::kButton;  // kButton, kTextbox or kOption
  std::string name;                         // the button's, field's, row's
  std::string value;                        // a field's text
  std::string action;                       // what a button does
  std::string list;                         // a row's list
  MeaningRect rect;
  bool editing = false;   // a field being edited
  bool selected = false;  // a list's selected row
  // A key that answers in place of a click (INSTALL's question asks for J
  // or N in text mode, where there is no mouse); empty: none.
  std::string key;
  bool operator==(const Control&) const = default;
};

// What working the focused control takes.
struct Activation {
  enum Kind {
    kNothing,  // the key goes to the program as it is
    kClick,    // a click of the left button at (x, y)
    kType,     // a field being edited: the key goes to it as typing
    kKeys,     // the keys `keys` (input script names), in place of the key
  } kind = kNothing;
  int x = 0, y = 0;
  std::vector<std::string> keys;
};

class Navigator {
 public:
  // Takes the screen's new meaning; true when the focus moved or what the
  // focused control shows changed.
  bool Update(const Meaning& meaning);
  // Tab and Shift+Tab: the next or previous control, round the end; true
  // when the focus moved.
  bool Next();
  bool Previous();
  // The control at (x, y) (a click of the user's) takes the focus; true
  // when there is one.
  bool FocusAt(int x, int y);
  // The focused control; nullptr when the screen has none.
  const Control* Focused() const;
  // The controls that Tab reaches (the newest dialog's while one is open),
  // in reading order.
  const std::vector<Control>& Controls() const { return controls_; }
  // What Enter or Space on the focused control does.
  Activation Activate() const;

 private:
  int IndexOf(uint32_t id) const;
  // Where the focus goes when nothing says where: the first control that
  // neither ends the program nor closes a window, else the first.
  int Default() const;

  std::vector<Control> controls_;
  int focus_ = -1;
  bool text_ = false;
  uint32_t programFocus_ = 0;  // the program's focus last seen
  uint32_t dialog_ = 0;        // the dialog the controls are in; 0: the screen
  // For each dialog, the control that had the focus when it opened; and the
  // dialogs open at the last update, to know which are new.
  std::map<uint32_t, uint32_t> opener_;
  std::vector<uint32_t> dialogs_;
};

}  // namespace host
