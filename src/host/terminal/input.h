// SPDX-License-Identifier: GPL-2.0-or-later
// What a terminal sends: bytes become key strokes (named as the input
// script names them: "Up", "F10", "Ctrl-L", or a character), mouse
// reports, and the terminal's answers to our questions.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace host::terminal {

struct InputEvent {
  enum Kind { kKey, kChar, kMouse, kReply } kind = kKey;
  // kKey: "Enter", "Esc", "Backspace", "Tab", "Up", "Down", "Left", "Right",
  // "Home", "End", "PgUp", "PgDn", "Ins", "Del", "F1".."F12", "Ctrl-A".."Ctrl-Z".
  std::string key;
  // kChar: the character typed (a Unicode code point).
  char32_t ch = 0;
  bool shift = false, ctrl = false, alt = false;
  // kMouse: button 0 left, 1 middle, 2 right, -1 none (a move); press or
  // release; x, y as reported (1-based, cells or pixels).
  int button = -1;
  bool press = false, motion = false;
  int x = 0, y = 0;
  // kReply: a control sequence that is no key: its introducer ('[' CSI,
  // '_' APC, 'P' DCS, ']' OSC), private marker ('?', '>', ...), numbers,
  // intermediates and final byte; for strings, the text.
  char introducer = 0, marker = 0, final = 0;
  std::string intermediates;
  std::vector<int> params;
  std::string text;
};

class InputDecoder {
 public:
  // Decodes `bytes`, which a read gave at once, into `out`. A lone Esc at
  // the end of a read is the Esc key: terminals send a sequence in one
  // write. A sequence cut off by the read's end waits for the next Feed.
  void Feed(std::string_view bytes, std::vector<InputEvent>& out);
  // Whether a cut-off sequence waits; Flush() takes it as what it begins
  // with (Esc, Alt and a key), when no more comes soon.
  bool Pending() const { return !pending_.empty(); }
  void Flush(std::vector<InputEvent>& out);

 private:
  // Decodes one thing at s[i]; false when s ends inside it.
  bool DecodeOne(std::string_view s, size_t& i, bool atEnd, std::vector<InputEvent>& out);
  std::string pending_;
};

}  // namespace host::terminal
