// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/graph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <utility>

#include "platform/bios.h"
#include "platform/cp437.h"
#include "host/attach.h"
#include "platform/host.h"
#include "support/trace.h"
#include "platform/trace.h"
#include "platform/vga.h"
#include "support/headless.h"

namespace {

namespace g = pc::graph;
namespace vga = pc::vga;

class GraphTest : public ::testing::Test {
 protected:
  void SetUp() override { Start(true); }
  void Start(bool graphics) {
    host::Settings s;
    s.clock = host::Options::Clock::kVirtual;
    s.graphics = graphics;
    host::PowerOn(s);
    g::CloseGraph();  // from an earlier test
    int driver = g::VGA, mode = g::VGAHi;
    g::InitGraph(driver, mode, "");
  }
  // Which pixels of the screen have `colour`, as the box around them and their number.
  struct Drawn {
    int x1 = 9999, y1 = 9999, x2 = -1, y2 = -1, count = 0;
  };
  static Drawn Find(int colour) {
    Drawn d;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x)
        if (vga::GetPixel(x, y) == colour) {
          d.x1 = std::min(d.x1, x), d.y1 = std::min(d.y1, y);
          d.x2 = std::max(d.x2, x), d.y2 = std::max(d.y2, y);
          ++d.count;
        }
    return d;
  }
};

TEST_F(GraphTest, InitGraphEntersModeTwelveAndCloseGraphGoesBack) {
  EXPECT_EQ(g::RegisterBGIdriver(), g::VGA);
  EXPECT_EQ(g::GraphResult(), g::grOk);
  EXPECT_EQ(vga::Mode(), 0x12);
  EXPECT_EQ(g::GetColor(), 15);
  EXPECT_EQ(g::GetMaxX(), 639);
  EXPECT_EQ(g::GetMaxY(), 479);
  g::CloseGraph();
  EXPECT_EQ(vga::Mode(), 0x03);
}

TEST_F(GraphTest, InitGraphFailsWithoutGraphics) {
  Start(false);
  EXPECT_EQ(g::GraphResult(), g::grNotDetected);
  EXPECT_EQ(g::GraphResult(), g::grOk) << "reading the result resets it";
  EXPECT_EQ(vga::Mode(), 0x03);
}

TEST_F(GraphTest, BarsIncludeBothCornersAndClipAtTheScreen) {
  struct Case {
    int x1, y1, x2, y2;
    Drawn expected;
  } cases[] = {
      {10, 20, 12, 25, {10, 20, 12, 25, 18}},
      {5, 5, 5, 5, {5, 5, 5, 5, 1}},
      {-5, -5, 3, 2, {0, 0, 3, 2, 12}},
      {630, 470, 700, 500, {630, 470, 639, 479, 100}},
      {650, 10, 700, 20, {}},
      {13, 7, 290, 7, {13, 7, 290, 7, 278}},  // partial bytes at both ends
  };
  for (const Case& c : cases) {
    vga::SetMode(0x12);
    g::SetFillStyle(g::SolidFill, 9);
    g::Bar(c.x1, c.y1, c.x2, c.y2);
    Drawn d = Find(9);
    EXPECT_EQ(d.count, c.expected.count) << c.x1 << "," << c.y1;
    if (c.expected.count == 0) continue;
    EXPECT_EQ(std::tie(d.x1, d.y1, d.x2, d.y2),
              std::tie(c.expected.x1, c.expected.y1, c.expected.x2, c.expected.y2));
  }
}

// Bars drawn a byte at a time must leave exactly the pixels a pixel-by-pixel
// fill would: over a busy background, with edges inside bytes, bars within
// one byte, swapped corners and clipping on every side.
TEST_F(GraphTest, BarsMatchAPixelByPixelFill) {
  struct Case {
    int x1, y1, x2, y2, colour;
  } cases[] = {
      {3, 4, 5, 9, 10},    {1, 0, 6, 0, 5},          {8, 8, 15, 15, 0},   {7, 2, 8, 3, 15},
      {9, 11, 630, 12, 3}, {300, 40, 17, 20, 12},    {-9, -3, 9, 470, 6}, {633, 475, 900, 999, 9},
      {0, 0, 639, 479, 1}, {-20, 100, 700, 101, 14},
  };
  auto background = [](int x, int y) { return (x * 7 + y * 3 + x / 9) & 0x0F; };
  for (const Case& c : cases) {
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) vga::SetPixel(x, y, static_cast<uint8_t>(background(x, y)));
    g::SetFillStyle(g::SolidFill, c.colour);
    g::Bar(c.x1, c.y1, c.x2, c.y2);
    int xl = std::min(c.x1, c.x2), xr = std::max(c.x1, c.x2);
    int yt = std::min(c.y1, c.y2), yb = std::max(c.y1, c.y2);
    int wrong = 0;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) {
        bool inside = x >= xl && x <= xr && y >= yt && y <= yb;
        wrong += vga::GetPixel(x, y) != (inside ? c.colour : background(x, y));
      }
    EXPECT_EQ(wrong, 0) << "bar " << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
  }
}

TEST_F(GraphTest, LinesIncludeBothEndsAndClip) {
  struct Case {
    int x1, y1, x2, y2;
    Drawn expected;
  } cases[] = {
      {10, 10, 20, 15, {10, 10, 20, 15, 11}},
      {20, 15, 10, 10, {10, 10, 20, 15, 11}},
      {42, 365, 616, 365, {42, 365, 616, 365, 575}},
      {41, 190, 41, 389, {41, 190, 41, 389, 200}},
      {-10, 5, 5, 5, {0, 5, 5, 5, 6}},
      {635, 475, 645, 485, {635, 475, 639, 479, 5}},
  };
  for (const Case& c : cases) {
    vga::SetMode(0x12);
    g::SetColor(6);
    g::Line(c.x1, c.y1, c.x2, c.y2);
    Drawn d = Find(6);
    EXPECT_EQ(d.count, c.expected.count) << c.x1 << "," << c.y1;
    EXPECT_EQ(std::tie(d.x1, d.y1, d.x2, d.y2),
              std::tie(c.expected.x1, c.expected.y1, c.expected.x2, c.expected.y2));
    for (auto [x, y] : {std::pair{c.x1, c.y1}, std::pair{c.x2, c.y2}}) {
      if (x >= 0 && x < 640 && y >= 0 && y < 480) {
        EXPECT_EQ(vga::GetPixel(x, y), 6);
      }
    }
  }
}

TEST_F(GraphTest, LineToDrawsFromThePenAndMovesIt) {
  g::SetColor(4);
  g::MoveTo(100, 100);
  g::LineTo(110, 100);
  g::LineTo(110, 90);
  EXPECT_EQ(g::GetX(), 110);
  EXPECT_EQ(g::GetY(), 90);
  Drawn d = Find(4);
  EXPECT_EQ(d.count, 11 + 10);
  EXPECT_EQ(std::tie(d.x1, d.y1, d.x2, d.y2), std::make_tuple(100, 90, 110, 100));
}

// The pixel of glyph column c, row r of the i-th character of a horizontal text at (x0, y0).
bool GlyphBit(uint8_t code, int c, int r) { return pc::bios::Glyph8x8(code)[r] & (0x80 >> c); }

TEST_F(GraphTest, HorizontalTextIsPlacedByTheJustification) {
  struct Case {
    int horizontal, vertical, x0, y0;  // where the text's top left lands for (300, 200)
  } cases[] = {
      {g::LeftText, g::TopText, 300, 200},
      {g::CenterText, g::TopText, 300 - 16, 200},
      {g::RightText, g::BottomText, 300 - 32, 200 - 8},
      {g::LeftText, g::CenterText, 300, 200 - 4},
  };
  const std::string text = "BÄK1"_cp;
  for (const Case& c : cases) {
    vga::SetMode(0x12);
    g::SetColor(14);
    g::SetTextJustify(c.horizontal, c.vertical);
    g::OutTextXY(300, 200, text);
    int set = 0;
    for (int i = 0; i < 4; ++i)
      for (int r = 0; r < 8; ++r)
        for (int k = 0; k < 8; ++k) {
          bool bit = GlyphBit(uint8_t(text[i]), k, r);
          set += bit;
          ASSERT_EQ(vga::GetPixel(c.x0 + 8 * i + k, c.y0 + r), bit ? 14 : 0)
              << c.horizontal << "/" << c.vertical << " char " << i;
        }
    EXPECT_EQ(Find(14).count, set) << "nothing outside the text";
  }
  g::SetTextJustify(g::LeftText, g::TopText);
}

TEST_F(GraphTest, TextAtSizeTwoScalesEachPixel) {
  g::SetColor(2);
  g::SetTextStyle(g::DefaultFont, g::HorizDir, 2);
  g::OutTextXY(50, 60, "X");
  for (int r = 0; r < 8; ++r)
    for (int k = 0; k < 8; ++k)
      for (int d = 0; d < 4; ++d)
        ASSERT_EQ(vga::GetPixel(50 + 2 * k + d % 2, 60 + 2 * r + d / 2),
                  GlyphBit('X', k, r) ? 2 : 0);
  g::SetTextStyle(g::DefaultFont, g::HorizDir, 1);
}

TEST_F(GraphTest, VerticalTextReadsUpwardFromTheReferencePoint) {
  g::SetColor(1);
  g::SetTextStyle(g::DefaultFont, g::VertDir, 1);
  g::OutTextXY(32, 365, "BAK");
  // Turned a quarter counter-clockwise: glyph row r becomes column 32 + r,
  // glyph column k of character i becomes row 365 - 8i - k.
  int set = 0;
  for (int i = 0; i < 3; ++i)
    for (int r = 0; r < 8; ++r)
      for (int k = 0; k < 8; ++k) {
        bool bit = GlyphBit(uint8_t("BAK"[i]), k, r);
        set += bit;
        ASSERT_EQ(vga::GetPixel(32 + r, 365 - 8 * i - k), bit ? 1 : 0) << i << " " << r << " " << k;
      }
  Drawn d = Find(1);
  EXPECT_EQ(d.count, set);
  EXPECT_GE(d.x1, 32);
  EXPECT_LE(d.x2, 39);
  EXPECT_GE(d.y1, 365 - 23);
  EXPECT_LE(d.y2, 365);

  // Centred along and across: the text's middle on the reference point.
  vga::SetMode(0x12);
  g::SetTextJustify(g::CenterText, g::CenterText);
  g::OutTextXY(100, 100, "BAK");
  d = Find(1);
  EXPECT_GE(d.x1, 96);
  EXPECT_LE(d.x2, 103);
  EXPECT_GE(d.y1, 100 + 12 - 23);
  EXPECT_LE(d.y2, 100 + 12);
  g::SetTextJustify(g::LeftText, g::TopText);
  g::SetTextStyle(g::DefaultFont, g::HorizDir, 1);
}

TEST_F(GraphTest, OutTextMovesThePenOnlyWhenHorizontalAndLeftJustified) {
  g::MoveTo(10, 20);
  g::OutText("ABC");
  EXPECT_EQ(g::GetX(), 34);
  EXPECT_EQ(g::GetY(), 20);
  g::SetTextJustify(g::CenterText, g::TopText);
  g::OutText("ABC");
  EXPECT_EQ(g::GetX(), 34);
  g::SetTextJustify(g::LeftText, g::TopText);
  g::SetTextStyle(g::DefaultFont, g::VertDir, 1);
  g::OutText("ABC");
  EXPECT_EQ(g::GetX(), 34);
  EXPECT_EQ(g::GetY(), 20);
  g::SetTextStyle(g::DefaultFont, g::HorizDir, 1);
}

TEST_F(GraphTest, TextCallsAreTracedWithTheirReferencePoint) {
  std::string path = testing_support::TempDir("graph") + "/trace.jsonl";
  testing_support::OpenTrace(path);
  g::SetColor(0);
  g::SetTextStyle(g::DefaultFont, g::VertDir, 1);
  g::OutTextXY(32, 365, "BAK");
  g::SetTextStyle(g::DefaultFont, g::HorizDir, 1);
  g::SetColor(7);
  g::MoveTo(273, 6);
  g::OutText("GRÖSSE"_cp.view());
  pc::trace::Close();
  auto lines = testing_support::ReadJsonLines(path);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["op"], "text");
  EXPECT_EQ(lines[0]["x"], 32);
  EXPECT_EQ(lines[0]["y"], 365);
  EXPECT_EQ(lines[0]["colour"], 0);
  EXPECT_EQ(lines[0]["dir"], "v");
  EXPECT_EQ(lines[0]["text"], "BAK");
  EXPECT_EQ(lines[1]["x"], 273);
  EXPECT_EQ(lines[1]["y"], 6);
  EXPECT_EQ(lines[1]["colour"], 7);
  EXPECT_EQ(lines[1]["dir"], "h");
  EXPECT_EQ(lines[1]["text"], "GRÖSSE");
}

}  // namespace
