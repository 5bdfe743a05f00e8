// SPDX-License-Identifier: GPL-2.0-or-later
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/graph.h"
#include "toolkit/draw.h"
#include "toolkit/mouse.h"
#include "zechomat/bac/bac.h"
#include "zechomat/bac/data.h"
#include "zechomat/bac/internal.h"
#include "zechomat/bac/meaning.h"

namespace g = pc::graph;

namespace {

// 7 column bytes per glyph, left column first; bit 0 is the top row.
constexpr uint8_t kDotGlyphs[12][7] = {
    {0x00, 0x00, 0x08, 0x8C, 0xFE, 0xFE, 0x80},  // 1
    {0x00, 0x84, 0xC6, 0xE2, 0xB2, 0x9E, 0x8C},  // 2
    {0x00, 0x44, 0xC6, 0x92, 0x92, 0xFE, 0x6C},  // 3
    {0x00, 0x3E, 0x3E, 0x20, 0xF8, 0xF8, 0x20},  // 4
    {0x00, 0x4E, 0xCE, 0x8A, 0x8A, 0xFA, 0x72},  // 5
    {0x00, 0x7C, 0xFE, 0x92, 0x92, 0xF6, 0x64},  // 6
    {0x00, 0x06, 0xC6, 0xE2, 0x32, 0x1E, 0x0E},  // 7
    {0x00, 0x6C, 0xFE, 0x92, 0x92, 0xFE, 0x6C},  // 8
    {0x00, 0x4C, 0xDE, 0x92, 0x92, 0xFE, 0x7C},  // 9
    {0x00, 0x7C, 0xFE, 0x82, 0x82, 0xFE, 0x7C},  // 0
    {0x00, 0x00, 0x00, 0xC0, 0xC0, 0x00, 0x00},  // .
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  // blank
};

// Index into kDotGlyphs; characters without a glyph (a sign, "inf") show blank.
int GlyphIndex(char c) {
  if (c >= '1' && c <= '9') return c - '1';
  if (c == '0') return 9;
  if (c == '.') return 10;
  return 11;
}

constexpr int kCurveLeft = 41;
constexpr int kCurveBottom = 390;
constexpr int kCurveClip = 200;

}  // namespace

void DrawCurveGrid() {
  DrawPanel(1, 7, 0, 41, 190, 616, 390, "");
  g::SetColor(6);
  for (int k = 1; k <= 8; ++k) g::Line(42, 390 - 25 * k, 616, 390 - 25 * k);
  for (int h = 1; h <= 24; ++h) g::Line(41 + 24 * h, 190, 41 + 24 * h, 389);
}

void ShowDotDigits(double value, int x, int y, int offColour, int onColour) {
  const std::string text = bac::DotDigitsText(value);
  for (int i = 1; i <= static_cast<int>(text.size()); ++i) {
    const uint8_t* glyph = kDotGlyphs[GlyphIndex(text[i - 1])];
    for (int c = 1; c <= 7; ++c) {
      for (int r = 1; r <= 9; ++r) {
        const bool lit = r <= 8 && (glyph[c - 1] >> (r - 1) & 1) != 0;
        const int dx = x + 28 * i + 4 * c;
        const int dy = y + 4 * r;
        g::SetFillStyle(g::SolidFill, lit ? onColour : offColour);
        g::Bar(dx, dy, dx + 2, dy + 2);
      }
    }
  }
}

void PlotBloodAlcohol() {
  auto& Data = DataModule().Data;
  MouseHide();
  DrawCurveGrid();
  g::SetColor(14);
  g::MoveTo(kCurveLeft, kCurveBottom);
  const int64_t peak = ComputeLevels();
  for (int h = 1; h <= 24; ++h) {
    const int64_t level = ComputeModule().LevelByHour[h];
    const int y = level >= kCurveClip ? kCurveBottom - kCurveClip : kCurveBottom - level;
    g::LineTo(kCurveLeft + 24 * h, y);
  }

  ShowDotDigits(bac::PeakValue(peak), 460, 195, 0, 14);

  g::SetFillStyle(g::SolidFill, 0);
  g::Bar(400, 205, 480, 233);
  g::SetColor(14);
  g::SetTextStyle(g::DefaultFont, g::HorizDir, 1);
  g::SetTextJustify(g::LeftText, g::TopText);
  char line[32];
  std::snprintf(line, sizeof line, "WEIGHT %3d", Data.Weight());
  g::OutTextXY(400, 205, line);
  std::snprintf(line, sizeof line, "SIZE   %3d", Data.BodySize());
  g::OutTextXY(400, 215, line);
  g::OutTextXY(400, 225, Data.Sex() == 0 ? "SEX   MALE" : "SEX FEMALE");
  DescribeCurve(peak);
  MouseShow();
}
