// SPDX-License-Identifier: GPL-2.0-or-later
// The PC's 80 x 25 text screen drawn into a terminal: cells, colours and the
// cursor become escape bytes, and after the first frame only the cells that
// differ from what the terminal already shows are sent again.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace host::terminal {

inline constexpr int kTextColumns = 80, kTextRows = 25;

// How many colours the terminal shows.
enum class ColourDepth { kTrue, k256, k16 };

// 0x00RRGGBB.
using Rgb = uint32_t;

// What the PC's text screen shows in one blink phase: every cell's CP437
// code and colours, and the cursor.
struct TextFrame {
  struct Cell {
    uint8_t code = ' ';
    Rgb fg = 0xAAAAAA, bg = 0;
    bool operator==(const Cell&) const = default;
  };
  std::array<Cell, kTextColumns * kTextRows> cells{};
  struct Cursor {
    bool visible = false;
    int col = 0, row = 0;  // 0-based
    bool block = false;    // a block, else an underline
    bool operator==(const Cursor&) const = default;
  } cursor;
};

// The cell's (fg, bg) when its attribute is `attr` under the 16 colours shown
// now and blink phase `blinkOn`: blinking characters show as their background
// in the off phase, and the background has 8 colours.
void CellColours(uint8_t attr, const Rgb colours[16], bool blinkOn, Rgb& fg, Rgb& bg);

// The cursor lines a BIOS shape (start, end) covers count as a block when
// they cover more than half of the cell.
bool BlockCursor(uint8_t start, uint8_t end);

// The 256-colour index (16..255: the cube and the greys) and the 16-colour
// index (0..15, SGR order: 0 black, 1 red, ... 8..15 bright) nearest `c`.
int Nearest256(Rgb c);
int Nearest16(Rgb c);
// The 16-colour index for foreground `fg` on background `bg`: the nearest,
// unless that is the background's own while the two differ: then the
// nearest other, so that what shows on the PC's screen (INSTALL's lettering
// in dark blue on blue) shows in 16 colours too.
int Foreground16(Rgb fg, Rgb bg);

// The SGR parameters for foreground and background `fg`, `bg` at `depth`
// (no ESC [ and no m).
std::string ColourParameters(Rgb fg, Rgb bg, ColourDepth depth);

class TextRenderer {
 public:
  explicit TextRenderer(ColourDepth depth) : depth_(depth) {}

  // The bytes that make the terminal show `frame`, with its top left at the
  // terminal's cell (originRow, originCol) (0-based): everything after
  // Invalidate() or at the first call, else only the cells that changed since
  // the last call, then the cursor. Empty when nothing changed.
  std::string Render(const TextFrame& frame, int originRow = 0, int originCol = 0);

  // The terminal's screen no longer shows what was sent (resize, redraw).
  void Invalidate() { valid_ = false; }

 private:
  ColourDepth depth_;
  bool valid_ = false;
  int originRow_ = 0, originCol_ = 0;
  TextFrame sent_;
};

}  // namespace host::terminal
