// SPDX-License-Identifier: GPL-2.0-or-later
// The text view: the screen's meaning drawn as text where the terminal shows
// no pictures. A title line with the file's name, the toolbar as a line of
// labelled buttons, the newest dialog framed with its title, values as
// "Name: Wert", lists with the selected row marked, text blocks with their
// links marked, the curve as its table of hours with a bar for each, and at
// the bottom the last announcement, the help bar and the status line.
//
// Every control is drawn between two marks, [ and ] (► and ◄ while it has
// the focus), so that it reads without colours; the colours only help.
// Rendering is pure: a meaning and a focus in, a grid of cells out; a
// writer turns the grid into the bytes that change the terminal.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/meaning.h"

namespace host::terminal {

// What a cell is, for its colours.
enum class Look : uint8_t {
  kPlain,
  kTitle,     // the title line
  kFrame,     // a dialog's frame and title
  kButton,    // a control
  kFocus,     // the control with the focus
  kLink,      // a link in a text
  kSelected,  // a list's selected row
  kField,     // a text field's text
  kValue,     // a value
  kBar,       // the curve's bars
  kPeak,      // the peak's row
  kNotice,    // an announcement
  kError,     // an error or a question
  kHelp,      // the help bar
  kStatus,    // the status line
};

struct ViewCell {
  char32_t ch = U' ';
  Look look = Look::kPlain;
  bool operator==(const ViewCell&) const = default;
};

// Where a control of the PC's is drawn, and where the PC is clicked for it.
struct ViewPlace {
  uint32_t id = 0;
  int row = 0, col = 0, width = 0;  // 0-based cells, its marks included
  int x = 0, y = 0;                 // the middle of its rectangle on the PC's screen
};

struct TextView {
  int cols = 0, rows = 0;
  std::vector<ViewCell> cells;  // row after row
  std::vector<ViewPlace> places;
  int cursorRow = 0, cursorCol = 0;  // on the focused control; else the status line
  const ViewCell& At(int row, int col) const { return cells[row * cols + col]; }
  // The text of row `row` without its trailing blanks (UTF-8).
  std::string Line(int row) const;
  // The place drawn at the cell; nullptr when none.
  const ViewPlace* PlaceAt(int row, int col) const;
};

// The last announcement to show, and whether it tells of an error or asks.
struct Notice {
  std::string text;
  bool urgent = false;
};

// The meaning drawn on `cols` x `rows` cells, the control `focus` (0: none)
// marked and the cursor on it.
TextView RenderView(const Meaning& meaning, uint32_t focus, const Notice& notice, int cols,
                    int rows);

// `text` broken at blanks into lines of at most `cols` characters (a word
// longer than that is cut into pieces): a terminal without autowrap shows
// every line whole.
std::vector<std::string> WrapLines(const std::string& text, int cols);

// How the terminal shows the looks.
enum class ViewColours {
  k16,    // the terminal's 16 colours
  kNone,  // NO_COLOR: none; reverse video for the title and the focus
};

// The bytes that make the terminal show a view, after the first only the
// cells that changed, then the cursor.
class ViewWriter {
 public:
  explicit ViewWriter(ViewColours colours) : colours_(colours) {}
  std::string Render(const TextView& view);
  // The terminal no longer shows what was sent (a resize, a redraw).
  void Invalidate() { valid_ = false; }

 private:
  ViewColours colours_;
  bool valid_ = false;
  TextView sent_;
};

}  // namespace host::terminal
