// SPDX-License-Identifier: GPL-2.0-or-later
// The graphics library with its VGA driver: mode 12h, drawing straight into
// the planes, the whole screen as the viewport.
#include "platform/graph.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/bios.h"
#include "platform/host.h"
#include "platform/machine.h"
#include "platform/semantics_state.h"
#include "platform/trace.h"
#include "platform/vga.h"

namespace pc::graph {
namespace {

constexpr int grError = -11;
constexpr int grInvalidMode = -10;
constexpr int grFontNotFound = -8;
constexpr int Detect = 0;
constexpr int EmptyFill = 0;
constexpr int kMaxX = vga::kWidth - 1, kMaxY = vga::kHeight - 1;

State& S() { return CurrentMachine().graph; }

// The library's coordinates are 16-bit integers.
int C(int v) { return static_cast<int16_t>(v); }

void Plot(int x, int y, int colour) { vga::SetPixel(x, y, static_cast<uint8_t>(colour & 0x0F)); }

// Bar of whole rows, clipped: per plane and row a masked byte at each end and
// whole bytes of eight pixels between them.
void FillRect(int x1, int y1, int x2, int y2, int colour) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, kMaxX);
  y2 = std::min(y2, kMaxY);
  if (x1 > x2 || y1 > y2) return;
  constexpr int kRowBytes = vga::kWidth / 8;
  int first = x1 / 8, last = x2 / 8;
  auto left = static_cast<uint8_t>(0xFF >> (x1 % 8));
  auto right = static_cast<uint8_t>(0xFF << (7 - x2 % 8));
  if (first == last) left = right = static_cast<uint8_t>(left & right);
  auto put = [](uint8_t& byte, uint8_t mask, uint8_t bits) {
    byte = static_cast<uint8_t>((byte & ~mask) | (bits & mask));
  };
  for (int p = 0; p < 4; ++p) {
    uint8_t bits = ((colour >> p) & 1) ? 0xFF : 0x00;
    uint8_t* row = vga::Plane(p) + y1 * kRowBytes;
    for (int y = y1; y <= y2; ++y, row += kRowBytes) {
      put(row[first], left, bits);
      if (last == first) continue;
      std::memset(row + first + 1, bits, static_cast<size_t>(last - first - 1));
      put(row[last], right, bits);
    }
  }
  vga::MarkChanged();
}

// Bresenham, both end points drawn, each pixel clipped.
void DrawLine(int x1, int y1, int x2, int y2, int colour) {
  if (y1 == y2 || x1 == x2) {
    FillRect(x1, y1, x2, y2, colour);
    return;
  }
  int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    Plot(x1, y1, colour);
    if (x1 == x2 && y1 == y2) break;
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x1 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y1 += sy;
    }
  }
}

int TextWidth(std::string_view text) { return 8 * S().size * static_cast<int>(text.size()); }

// Horizontal text: the box (x0, y0) to (x0 + width - 1, y0 + height - 1)
// placed by the justification. Vertical text is the same box turned a
// quarter counter-clockwise: it reads upward from its bottom row yb, and its
// glyphs' tops face left at column x0. The reference point maps the same way:
// left justification starts the text at y (so it runs upward from y), right
// ends it just above y, centre centres it on y; top justification puts the
// glyphs' tops at x, bottom ends them just left of x, centre centres them.
void DrawText(int x, int y, std::string_view text) {
  const State& s = S();
  int n = s.size;
  int width = TextWidth(text), height = 8 * n;
  int along[] = {0, width / 2, width};     // by the horizontal justification
  int across[] = {height, height / 2, 0};  // by the vertical justification: bottom, centre, top
  bool vertical = s.direction == VertDir;
  int x0 = vertical ? x - across[s.vertical] : x - along[s.horizontal];
  int y0 = y - across[s.vertical], yb = y + along[s.horizontal];
  // The pixel `ahead` along the text from its start and `down` from the glyphs' tops.
  auto dot = [&](int ahead, int down) {
    if (vertical) {
      Plot(x0 + down, yb - ahead, s.colour);
    } else {
      Plot(x0 + ahead, y0 + down, s.colour);
    }
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const uint8_t* glyph = bios::Glyph8x8(static_cast<uint8_t>(text[i]));
    int step = 8 * n * static_cast<int>(i);
    for (int r = 0; r < 8; ++r) {
      for (int c = 0; c < 8; ++c) {
        if (!(glyph[r] & (0x80 >> c))) continue;
        for (int a = 0; a < n; ++a)
          for (int b = 0; b < n; ++b) dot(step + c * n + b, r * n + a);
      }
    }
  }
}

}  // namespace

int RegisterBGIdriver() { return VGA; }

void InitGraph(int& driver, int& mode, std::string_view) {
  State& s = S();
  if (!CurrentMachine().config.graphics) {
    s.result = driver = grNotDetected;
    return;
  }
  if (driver == Detect) {
    driver = VGA;
    mode = VGAHi;
  }
  if (driver != VGA) {
    s.result = driver = grInvalidDriver;
    return;
  }
  if (mode != VGAHi) {
    s.result = driver = grInvalidMode;
    return;
  }
  // A machine reset or a mode set behind the library's back ends its graphics.
  if (!s.active || vga::Mode() != kGraphicsMode) s.modeBefore = vga::Mode();
  bios::SetVideoMode(kGraphicsMode);
  s.active = true;
  s.result = grOk;
  s.colour = 15;
  s.fillPattern = SolidFill;
  s.fillColour = 15;
  s.penX = s.penY = 0;
  s.direction = HorizDir;
  s.size = 1;
  s.horizontal = LeftText;
  s.vertical = TopText;
}

int GraphResult() {
  int result = S().result;
  S().result = grOk;
  return result;
}

void CloseGraph() {
  State& s = S();
  bool open = s.active && vga::Mode() == kGraphicsMode;
  s.active = false;
  if (open) bios::SetVideoMode(s.modeBefore);
}

void SetColor(int colour) { S().colour = colour & 0x0F; }
int GetColor() { return S().colour; }

void SetFillStyle(int pattern, int colour) {
  S().fillPattern = pattern;
  S().fillColour = colour & 0x0F;
}

void Bar(int x1, int y1, int x2, int y2) {
  const State& s = S();
  FillRect(C(x1), C(y1), C(x2), C(y2), s.fillPattern == EmptyFill ? 0 : s.fillColour);
  semantics::Painted({C(x1), C(y1), C(x2), C(y2)});
}

void Line(int x1, int y1, int x2, int y2) { DrawLine(C(x1), C(y1), C(x2), C(y2), S().colour); }

void LineTo(int x, int y) {
  State& s = S();
  DrawLine(s.penX, s.penY, C(x), C(y), s.colour);
  s.penX = C(x);
  s.penY = C(y);
}

void MoveTo(int x, int y) {
  S().penX = C(x);
  S().penY = C(y);
}

int GetX() { return S().penX; }
int GetY() { return S().penY; }

void PutPixel(int x, int y, int colour) { Plot(C(x), C(y), colour); }
int GetPixel(int x, int y) { return vga::GetPixel(C(x), C(y)); }

void OutTextXY(int x, int y, std::string_view text) {
  const State& s = S();
  trace::Text(C(x), C(y), s.colour, s.direction == VertDir, text);
  DrawText(C(x), C(y), text);
}

void OutText(std::string_view text) {
  State& s = S();
  trace::Text(s.penX, s.penY, s.colour, s.direction == VertDir, text);
  DrawText(s.penX, s.penY, text);
  if (s.direction == HorizDir && s.horizontal == LeftText) s.penX = C(s.penX + TextWidth(text));
}

// Only the default bitmap font is linked in; the stroked fonts would need
// their files.
void SetTextStyle(int font, int direction, int size) {
  State& s = S();
  if (font != DefaultFont) {
    s.result = grFontNotFound;
    return;
  }
  s.direction = direction == VertDir ? VertDir : HorizDir;
  s.size = std::clamp(size, 1, 10);
}

void SetTextJustify(int horizontal, int vertical) {
  State& s = S();
  if (horizontal < LeftText || horizontal > RightText || vertical < BottomText ||
      vertical > TopText) {
    s.result = grError;
    return;
  }
  s.horizontal = horizontal;
  s.vertical = vertical;
}

int GetMaxX() { return kMaxX; }
int GetMaxY() { return kMaxY; }

}  // namespace pc::graph
