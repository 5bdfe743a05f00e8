// SPDX-License-Identifier: GPL-2.0-or-later
#include "toolkit/draw.h"

#include <cmath>

#include "platform/graph.h"
#include "platform/memory.h"
#include "platform/pc.h"
#include "platform/semantics.h"

namespace g = pc::graph;

DrawState& DrawModule() { return pc::ProgramMemory<DrawState>(); }

namespace {

constexpr int kLight = 7;
constexpr int kDark = 0;

// The save store starts past the visible page (9600h) and a gap the toolkit leaves alone.
constexpr uint16_t kStoreBase = 0x9858;

void Fill(int colour, int x1, int y1, int x2, int y2) {
  g::SetFillStyle(g::SolidFill, colour);
  g::Bar(x1, y1, x2, y2);
}

// Truncates a floating-point pixel measure to a 16-bit integer the way Trunc
// does on the PC, without the undefined behaviour of casting a non-finite value.
int Trunc(double v) {
  if (!std::isfinite(v)) return 0;
  if (v > 32767.0) return 32767;
  if (v < -32768.0) return -32768;
  return static_cast<int>(std::trunc(v));
}

// Button size s and thumb start t of a scroll bar or slider of the given length.
struct Thumb {
  int s, t;
};
Thumb PlaceThumb(int percentage, int divisor, int start, int length) {
  int p = percentage > 100 ? 100 : percentage;
  // A divisor of 0 would be a division by zero; the program always passes 10.
  int s = divisor == 0 ? 0 : Trunc(static_cast<double>(length) / divisor);
  int t = start + s + Trunc(static_cast<double>(length - 3 * s) / 100.0 * p);
  return {s, t};
}

void VThumbLines(int x1, int x2, Thumb th) {
  int t = th.t, s = th.s;
  g::SetColor(kLight);
  g::Line(x1 + 1, t + 2, x2 - 1, t + 2);
  g::Line(x2 - 1, t + 2, x2 - 1, t + s - 2);
  g::SetColor(kDark);
  g::Line(x1 + 1, t + 3, x1 + 1, t + s - 2);
  g::Line(x1 + 1, t + s - 2, x2 - 1, t + s - 2);
}

void HThumbLines(int y1, int y2, Thumb th) {
  int t = th.t, s = th.s;
  g::SetColor(kLight);
  g::Line(t + 2, y1 + 1, t + s - 2, y1 + 1);
  g::Line(t + s - 2, y1 + 1, t + s - 2, y2 - 1);
  g::SetColor(kDark);
  g::Line(t + 2, y1 + 2, t + 2, y2 - 1);
  g::Line(t + 2, y2 - 1, t + s - 3, y2 - 1);
}

enum class Copy { kToStore, kToScreen };

void CopyUnder(Copy direction, int x1, int y1, int x2, int y2) {
  uint16_t w = static_cast<uint16_t>(x2 / 8 - x1 / 8 + 1);
  uint16_t h = static_cast<uint16_t>(y2 - y1 + 1);
  uint16_t size = static_cast<uint16_t>(w * h);
  uint16_t store = static_cast<uint16_t>(kStoreBase + size);
  uint16_t columns = pc::PeekW(pc::kBiosDataSegment, pc::kScreenColumns);
  uint16_t screen = static_cast<uint16_t>(y1 * columns + x1 / 8);

  // Write mode 1: each read loads the four plane latches, each write stores them.
  pc::PortOutW(pc::kGraphicsIndexPort, 0x0105);
  for (int y = y1; y <= y2; ++y) {
    for (uint16_t b = 0; b < w; ++b) {
      uint16_t from = static_cast<uint16_t>((direction == Copy::kToStore ? screen : store) + b);
      uint16_t to = static_cast<uint16_t>((direction == Copy::kToStore ? store : screen) + b);
      pc::Poke(pc::kVideoSegment, to, pc::Peek(pc::kVideoSegment, from));
    }
    store = static_cast<uint16_t>(store + w);
    screen = static_cast<uint16_t>(screen + columns);
  }
  pc::PortOut(pc::kGraphicsDataPort, 0);
}

// The screen's meaning goes into the store with the pixels and comes back with them.
void TellRegion(Copy direction, int x1, int y1, int x2, int y2) {
  unsigned w = static_cast<uint16_t>(x2 / 8 - x1 / 8 + 1);
  unsigned size = static_cast<uint16_t>(w * static_cast<uint16_t>(y2 - y1 + 1));
  unsigned store = static_cast<uint16_t>(kStoreBase + size);
  pc::semantics::Rect bytes{x1 / 8 * 8, y1, x2 / 8 * 8 + 7, y2};
  if (direction == Copy::kToStore)
    pc::semantics::SaveRegion(bytes, store, size);
  else
    pc::semantics::RestoreRegion(bytes, store, size);
}

}  // namespace

void StartToolkit() { DrawModule().RomFont = {pc::kRomFontSegment, pc::kRomFontOffset}; }

void DrawBevel(int style, int x1, int y1, int x2, int y2) {
  int first = style == 1 ? kDark : kLight;
  int second = style == 1 ? kLight : kDark;
  g::SetColor(first);
  g::Line(x1, y1, x2, y1);
  g::Line(x2, y1, x2, y2);
  g::SetColor(second);
  g::Line(x1, y1 + 1, x1, y2);
  g::Line(x1, y2, x2 - 1, y2);
}

void DrawPanel(int style, int textColour, int fillColour, int x1, int y1, int x2, int y2,
               std::string_view caption) {
  Fill(fillColour, x1, y1, x2, y2);
  DrawBevel(style, x1, y1, x2, y2);
  if (caption.empty()) return;
  int cx = x1 + (x2 - x1) / 2;
  int cy = y1 + (y2 - y1) / 2;
  int n = static_cast<int>(caption.size());
  if (style == 0) {
    g::SetColor(kLight);
    g::OutTextXY(cx - 4 * n + 1, cy - 4, caption);
  }
  g::SetColor(textColour);
  g::OutTextXY(cx - 4 * n, cy - 3, caption);
}

void DrawWindow(int textColour, int titleColour, int x1, int y1, int x2, int y2,
                std::string_view title) {
  Fill(8, x1, y1, x2, y2);
  Fill(titleColour, x1 + 36, y1 + 3, x2 - 11, y1 + 17);

  g::SetColor(kLight);
  g::Line(x1, y1, x2, y1);
  g::Line(x2, y1, x2, y1 + 20);
  g::Line(x1, y1 + 21, x2, y1 + 21);
  g::Line(x2, y1 + 21, x2, y2);
  g::Line(x1 + 5, y1 + 2, x1 + 5, y1 + 18);
  g::Line(x1 + 5, y1 + 18, x1 + 30, y1 + 18);
  g::Line(x1 + 35, y1 + 18, x2 - 10, y1 + 18);
  g::Line(x1 + 35, y1 + 2, x1 + 35, y1 + 18);
  g::Line(x1 + 8, y1 + 8, x1 + 27, y1 + 8);
  g::Line(x1 + 27, y1 + 8, x1 + 27, y1 + 12);

  g::SetColor(kDark);
  g::Line(x1, y1 + 20, x2, y1 + 20);
  g::Line(x1, y1, x1, y1 + 20);
  g::Line(x1, y2, x2, y2);
  g::Line(x1, y1 + 21, x1, y2);
  g::Line(x1 + 5, y1 + 2, x1 + 30, y1 + 2);
  g::Line(x1 + 30, y1 + 2, x1 + 30, y1 + 18);
  g::Line(x1 + 35, y1 + 2, x2 - 10, y1 + 2);
  g::Line(x2 - 10, y1 + 2, x2 - 10, y1 + 18);
  g::Line(x1 + 8, y1 + 12, x1 + 27, y1 + 12);
  g::Line(x1 + 8, y1 + 8, x1 + 8, y1 + 12);

  int n = static_cast<int>(title.size());
  g::SetColor(textColour);
  g::OutTextXY(x1 + 36 + ((x2 - 10) - (x1 + 36)) / 2 - 4 * n, y1 + 6, title);
}

void SaveUnder(int x1, int y1, int x2, int y2) {
  CopyUnder(Copy::kToStore, x1, y1, x2, y2);
  TellRegion(Copy::kToStore, x1, y1, x2, y2);
}

void RestoreUnder(int x1, int y1, int x2, int y2) {
  CopyUnder(Copy::kToScreen, x1, y1, x2, y2);
  TellRegion(Copy::kToScreen, x1, y1, x2, y2);
}

void DrawBigText(int x, int y, int scaleX, int scaleY, int colour, std::string_view text) {
  auto& RomFont = DrawModule().RomFont;
  for (int i = 1; i <= static_cast<int>(text.size()); ++i) {
    int c = static_cast<unsigned char>(text[i - 1]) & 0x7F;
    for (int r = 7; r >= 0; --r) {
      uint8_t row = pc::Peek(RomFont.segment, static_cast<uint16_t>(RomFont.offset + 8 * c + r));
      for (int k = 0; k < 8; ++k) {
        if (row & (0x80 >> k)) g::PutPixel(x + 8 * scaleX * i + scaleX * k, y + scaleY * r, colour);
      }
    }
  }
}

void DrawVScrollBar(int percentage, int divisor, int fillColour, int x1, int y1, int x2, int y2) {
  Thumb th = PlaceThumb(percentage, divisor, y1, y2 - y1);
  int s = th.s;
  Fill(fillColour, x1, y1, x2, y2);

  g::SetColor(kLight);
  g::Line(x1, y1, x2, y1);
  g::Line(x2, y1, x2, y1 + s);
  g::Line(x1, y2 - s, x2, y2 - s);
  g::Line(x2, y2 - s, x2, y2);
  g::Line(x1 + 1, th.t + 2, x2 - 1, th.t + 2);
  g::Line(x2 - 1, th.t + 2, x2 - 1, th.t + s - 2);

  g::SetColor(kDark);
  g::Line(x1, y1 + s, x2 - 1, y1 + s);
  g::Line(x1, y1 + 1, x1, y2);
  g::Line(x1, y2, x2 - 1, y2);
  g::Line(x2, y1 + s + 1, x2, y2 - s - 1);
  g::Line(x1 + 1, th.t + 3, x1 + 1, th.t + s - 2);
  g::Line(x1 + 1, th.t + s - 2, x2 - 1, th.t + s - 2);

  int w = x2 - x1;
  int a = w < s ? w / 2 : s / 2;
  int o = s / 2 - a / 2;
  int m = x1 + w / 2;
  int m2 = x2 - w / 2;
  g::SetColor(kLight);
  g::Line(m - a, y1 + o + a, m2 + a, y1 + o + a);
  g::SetColor(kDark);
  g::Line(m - a, y2 - o - a, m2 + a, y2 - o - a);
  for (int i = 0; i <= a; ++i) {
    g::PutPixel(m + i, y1 + o + i, kDark);
    g::PutPixel(m - i, y1 + o + i, kLight);
    g::PutPixel(m + i, y2 - o - i, kDark);
    g::PutPixel(m - i, y2 - o - i, kLight);
  }
}

void SetVScrollThumb(int percentage, int divisor, int fillColour, int x1, int y1, int x2, int y2) {
  Thumb th = PlaceThumb(percentage, divisor, y1, y2 - y1);
  Fill(fillColour, x1 + 1, y1 + th.s + 1, x2 - 1, y2 - th.s - 1);
  VThumbLines(x1, x2, th);
}

void DrawHSlider(int percentage, int divisor, int fillColour, int x1, int y1, int x2, int y2) {
  Thumb th = PlaceThumb(percentage, divisor, x1, x2 - x1);
  int s = th.s;
  Fill(fillColour, x1, y1, x2, y2);

  g::SetColor(kLight);
  g::Line(x1, y1, x1 + s, y1);
  g::Line(x2 - s, y1, x2, y1);
  g::Line(x1 + s, y1, x1 + s, y2);
  g::Line(x2, y1, x2, y2);
  g::Line(th.t + 2, y1 + 1, th.t + s - 2, y1 + 1);
  g::Line(th.t + s - 2, y1 + 1, th.t + s - 2, y2 - 1);

  g::SetColor(kDark);
  g::Line(x1, y1 + 1, x1, y2);
  g::Line(x1, y2, x2, y2);
  g::Line(x1 + s + 1, y1, x2 - s - 1, y1);
  g::Line(x2 - s, y1 + 1, x2 - s, y2);
  g::Line(th.t + 2, y1 + 2, th.t + 2, y2 - 1);
  g::Line(th.t + 2, y2 - 1, th.t + s - 3, y2 - 1);

  int h = y2 - y1;
  int a = h < s ? h / 2 : s / 2;
  int o = s / 2 - a / 2;
  int m = y1 + h / 2;
  int m2 = y2 - h / 2;
  g::SetColor(kLight);
  g::Line(x2 - o - a, m - a, x2 - o - a, m2 + a);
  g::SetColor(kDark);
  g::Line(x1 + o + a, m - a, x1 + o + a, m2 + a);
  for (int i = 0; i <= a; ++i) {
    g::PutPixel(x1 + o + i, m - i, kDark);
    g::PutPixel(x1 + o + i, m + i, kLight);
    g::PutPixel(x2 - o - i, m2 - i, kDark);
    g::PutPixel(x2 - o - i, m2 + i, kLight);
  }
}

void SetHSliderThumb(int percentage, int divisor, int fillColour, int x1, int y1, int x2, int y2) {
  Thumb th = PlaceThumb(percentage, divisor, x1, x2 - x1);
  Fill(fillColour, x1 + th.s + 1, y1 + 1, x2 - th.s - 1, y2 - 1);
  HThumbLines(y1, y2, th);
}
