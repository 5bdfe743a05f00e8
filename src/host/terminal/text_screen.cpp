// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/terminal/text_screen.h"

#include <cstdio>
#include <cstdlib>

#include "platform/cp437.h"

namespace host::terminal {
namespace {

int R(Rgb c) { return static_cast<int>((c >> 16) & 0xFF); }
int G(Rgb c) { return static_cast<int>((c >> 8) & 0xFF); }
int B(Rgb c) { return static_cast<int>(c & 0xFF); }

int Distance(Rgb a, Rgb b) {
  int dr = R(a) - R(b), dg = G(a) - G(b), db = B(a) - B(b);
  return dr * dr + dg * dg + db * db;
}

// The colours a terminal's 16 are meant to be, in SGR order, as a VGA
// shows its own 16: SGR's red is the VGA's colour 4, its yellow the brown 6.
constexpr Rgb kSgr16[16] = {0x000000, 0xAA0000, 0x00AA00, 0xAA5500, 0x0000AA, 0xAA00AA,
                            0x00AAAA, 0xAAAAAA, 0x555555, 0xFF5555, 0x55FF55, 0xFFFF55,
                            0x5555FF, 0xFF55FF, 0x55FFFF, 0xFFFFFF};

constexpr int kCubeLevels[6] = {0, 95, 135, 175, 215, 255};

int NearestLevel(int v) {
  int best = 0;
  for (int i = 1; i < 6; ++i)
    if (std::abs(kCubeLevels[i] - v) < std::abs(kCubeLevels[best] - v)) best = i;
  return best;
}

// The UTF-8 a terminal shows for CP437 code `c`; NUL shows blank.
const std::string& Glyph(uint8_t c) {
  static const std::array<std::string, 256> table = [] {
    std::array<std::string, 256> t;
    for (int i = 0; i < 256; ++i) t[i] = pc::Utf8FromCp437Char(static_cast<unsigned char>(i));
    t[0] = " ";
    return t;
  }();
  return table[c];
}

void Move(std::string& out, int row, int col) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "\x1b[%d;%dH", row + 1, col + 1);
  out += buf;
}

}  // namespace

void CellColours(uint8_t attr, const Rgb colours[16], bool blinkOn, Rgb& fg, Rgb& bg) {
  bg = colours[(attr >> 4) & 0x07];
  fg = (attr & 0x80) && !blinkOn ? bg : colours[attr & 0x0F];
}

bool BlockCursor(uint8_t start, uint8_t end) {
  int first = start & 0x1F, last = end & 0x1F;
  // Shapes in the 8-line terms of the CGA (last line up to 7) count in 8ths.
  int lines = last <= 7 ? 8 : 16;
  return last - first + 1 > lines / 2;
}

int Nearest256(Rgb c) {
  int r = NearestLevel(R(c)), g = NearestLevel(G(c)), b = NearestLevel(B(c));
  int cube = 16 + 36 * r + 6 * g + b;
  Rgb cubeRgb = (static_cast<Rgb>(kCubeLevels[r]) << 16) | (static_cast<Rgb>(kCubeLevels[g]) << 8) |
                static_cast<Rgb>(kCubeLevels[b]);
  // The grey ramp 232..255 is 8, 18, ... 238.
  int avg = (R(c) + G(c) + B(c)) / 3;
  int step = avg < 8 ? 0 : (avg > 238 ? 23 : (avg - 8 + 5) / 10);
  int greyLevel = 8 + 10 * step;
  Rgb grey = (static_cast<Rgb>(greyLevel) << 16) | (static_cast<Rgb>(greyLevel) << 8) |
             static_cast<Rgb>(greyLevel);
  return Distance(c, grey) < Distance(c, cubeRgb) ? 232 + step : cube;
}

int Nearest16(Rgb c) {
  int best = 0;
  for (int i = 1; i < 16; ++i)
    if (Distance(c, kSgr16[i]) < Distance(c, kSgr16[best])) best = i;
  return best;
}

int Foreground16(Rgb fg, Rgb bg) {
  int f = Nearest16(fg), b = Nearest16(bg);
  if (f != b || fg == bg) return f;
  int best = -1;
  for (int i = 0; i < 16; ++i)
    if (i != b && (best < 0 || Distance(fg, kSgr16[i]) < Distance(fg, kSgr16[best]))) best = i;
  return best;
}

std::string ColourParameters(Rgb fg, Rgb bg, ColourDepth depth) {
  char buf[64];
  switch (depth) {
    case ColourDepth::kTrue:
      std::snprintf(buf, sizeof buf, "38;2;%d;%d;%d;48;2;%d;%d;%d", R(fg), G(fg), B(fg), R(bg),
                    G(bg), B(bg));
      break;
    case ColourDepth::k256:
      std::snprintf(buf, sizeof buf, "38;5;%d;48;5;%d", Nearest256(fg), Nearest256(bg));
      break;
    case ColourDepth::k16: {
      int f = Foreground16(fg, bg), b = Nearest16(bg);
      std::snprintf(buf, sizeof buf, "%d;%d", f < 8 ? 30 + f : 90 + f - 8,
                    b < 8 ? 40 + b : 100 + b - 8);
      break;
    }
  }
  return buf;
}

std::string TextRenderer::Render(const TextFrame& frame, int originRow, int originCol) {
  std::string out;
  bool all = !valid_ || originRow != originRow_ || originCol != originCol_;
  bool cursorMoved = all || !(frame.cursor == sent_.cursor);
  // Colours and place of the terminal's cursor as the writing goes; -1: unknown.
  Rgb fg = 0, bg = 0;
  bool coloured = false;
  int atRow = -1, atCol = -1;
  bool drew = false;
  for (int row = 0; row < kTextRows; ++row) {
    for (int col = 0; col < kTextColumns; ++col) {
      const TextFrame::Cell& cell = frame.cells[row * kTextColumns + col];
      TextFrame::Cell& was = sent_.cells[row * kTextColumns + col];
      if (!all && cell == was) continue;
      if (!drew) {
        // The cursor hides while cells are drawn, so that it never flickers
        // across the screen.
        out += "\x1b[?25l";
        drew = true;
      }
      if (atRow != row || atCol != col) Move(out, originRow + row, originCol + col);
      if (!coloured || cell.fg != fg || cell.bg != bg) {
        out += "\x1b[";
        out += ColourParameters(cell.fg, cell.bg, depth_);
        out += 'm';
        fg = cell.fg;
        bg = cell.bg;
        coloured = true;
      }
      out += Glyph(cell.code);
      was = cell;
      atRow = row;
      // The last column leaves the cursor where the terminal's autowrap
      // decides; the next cell is placed anew.
      atCol = col + 1 < kTextColumns ? col + 1 : -1;
    }
  }
  if (drew || cursorMoved) {
    if (frame.cursor.visible) {
      Move(out, originRow + frame.cursor.row, originCol + frame.cursor.col);
      // Blinking block or blinking underline, as the VGA's cursor blinks.
      out += frame.cursor.block ? "\x1b[1 q" : "\x1b[3 q";
      out += "\x1b[?25h";
    } else if (!drew) {
      out += "\x1b[?25l";
    }
  }
  if (coloured) out += "\x1b[0m";
  sent_.cursor = frame.cursor;
  valid_ = true;
  originRow_ = originRow;
  originCol_ = originCol;
  return out;
}

}  // namespace host::terminal
