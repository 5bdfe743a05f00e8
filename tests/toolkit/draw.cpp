// SPDX-License-Identifier: GPL-2.0-or-later
#include "toolkit/draw.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graph.h"
#include "host/attach.h"
#include "platform/host.h"
#include "platform/memory.h"
#include "platform/trace.h"
#include "platform/vga.h"
#include "support/headless.h"
#include "support/pc.h"

namespace g = pc::graph;
using testing_support::ReadJsonLines;
using testing_support::TempDir;

namespace {

class DrawTest : public testing::Test {
 protected:
  void SetUp() override {
    tracePath_ = TempDir("toolkit_draw") + "/trace.jsonl";
    host::Settings s;
    s.clock = host::Options::Clock::kVirtual;
    s.trace = tracePath_;
    ASSERT_TRUE(testing_support::PowerOnInGraphics(s));
    StartToolkit();
  }

  // The texts drawn so far, from the trace.
  std::vector<nlohmann::json> Texts() {
    pc::trace::Close();
    std::vector<nlohmann::json> texts;
    for (auto& line : ReadJsonLines(tracePath_))
      if (line["op"] == "text") texts.push_back(line);
    return texts;
  }

  static int At(int x, int y) { return pc::vga::GetPixel(x, y); }

  // Every pixel of the screen, for before/after comparisons.
  static std::vector<uint8_t> Screen() {
    std::vector<uint8_t> all;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) all.push_back(pc::vga::GetPixel(x, y));
    return all;
  }

  std::string tracePath_;
};

struct EdgeCase {
  int style;
  int first, second;  // top/right, left/bottom
};

TEST_F(DrawTest, PanelEdgesFollowTheStyle) {
  const int x1 = 100, y1 = 100, x2 = 160, y2 = 120;
  for (EdgeCase c : {EdgeCase{0, 7, 0}, EdgeCase{1, 0, 7}, EdgeCase{2, 7, 0}}) {
    SCOPED_TRACE(c.style);
    DrawPanel(c.style, 0, 8, x1, y1, x2, y2, "");
    for (int x = x1; x <= x2; ++x) EXPECT_EQ(At(x, y1), c.first) << x;
    for (int y = y1; y <= y2; ++y) EXPECT_EQ(At(x2, y), c.first) << y;
    for (int y = y1 + 1; y <= y2; ++y) EXPECT_EQ(At(x1, y), c.second) << y;
    for (int x = x1; x < x2; ++x) EXPECT_EQ(At(x, y2), c.second) << x;
    for (int y = y1 + 1; y < y2; ++y)
      for (int x = x1 + 1; x < x2; ++x) ASSERT_EQ(At(x, y), 8) << x << "," << y;
  }
}

TEST_F(DrawTest, PanelCaptionAndItsShadow) {
  DrawPanel(0, 0, 8, 508, 0, 639, 20, "NONAME");  // cx 573, cy 10
  DrawPanel(2, 14, 8, 0, 460, 499, 479, "AB");    // cx 249, cy 469
  DrawPanel(1, 15, 0, 10, 10, 50, 30, "");
  auto texts = Texts();
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0]["x"], 573 - 24 + 1);
  EXPECT_EQ(texts[0]["y"], 10 - 4);
  EXPECT_EQ(texts[0]["colour"], 7);
  EXPECT_EQ(texts[1]["x"], 573 - 24);
  EXPECT_EQ(texts[1]["y"], 10 - 3);
  EXPECT_EQ(texts[1]["colour"], 0);
  EXPECT_EQ(texts[1]["text"], "NONAME");
  // Style 2: no shadow, only the caption proper.
  EXPECT_EQ(texts[2]["x"], 249 - 8);
  EXPECT_EQ(texts[2]["y"], 469 - 3);
  EXPECT_EQ(texts[2]["colour"], 14);
}

struct WindowPixel {
  bool fromRight;  // dx counts from x2 to the left, else from x1 to the right
  int dx, dy;      // dy from y1
  int colour;
};

TEST_F(DrawTest, WindowFrameCloseBoxAndTitleBar) {
  const int x1 = 100, y1 = 50, x2 = 400, y2 = 300;
  DrawWindow(15, 6, x1, y1, x2, y2, "ABC");
  const bool L = false, R = true;
  // Where a dark line crosses a light one drawn before it, the pixel is black.
  const WindowPixel cases[] = {
      {L, 0, 0, 0},   {R, 0, 0, 7},    {R, 0, 20, 0},   {R, 0, 21, 7},   {L, 0, 21, 0},
      {R, 0, 200, 7}, {L, 0, 200, 0},  {L, 1, 200, 8},  {R, 1, 200, 8},  {L, 100, 250, 0},
      {L, 5, 2, 0},   {L, 5, 18, 7},   {L, 30, 18, 0},  {L, 30, 2, 0},   {L, 17, 18, 7},
      {L, 5, 10, 7},  {L, 35, 2, 0},   {L, 35, 10, 7},  {L, 35, 18, 7},  {R, 10, 2, 0},
      {R, 10, 18, 0}, {L, 100, 18, 7}, {L, 8, 8, 0},    {L, 27, 8, 7},   {L, 27, 12, 0},
      {L, 15, 8, 7},  {L, 15, 12, 0},  {L, 27, 10, 7},  {L, 8, 10, 0},   {L, 15, 10, 8},
      {L, 2, 10, 8},  {L, 36, 3, 6},   {R, 11, 17, 6},  {L, 36, 17, 6},  {R, 11, 3, 6},
      {R, 11, 18, 7}, {L, 50, 100, 8}, {L, 100, 20, 0}, {L, 100, 21, 7},
  };
  for (const WindowPixel& c : cases) {
    int x = c.fromRight ? x2 - c.dx : x1 + c.dx;
    EXPECT_EQ(At(x, y1 + c.dy), c.colour) << "at (" << x << ", " << y1 + c.dy << ")";
  }
  EXPECT_EQ(At(x2, y2), 0);
  // The title bar stops one pixel inside its sunken frame.
  EXPECT_NE(At(x1 + 36, y1 + 2), 6);
  EXPECT_NE(At(x2 - 10, y1 + 10), 6);
}

TEST_F(DrawTest, WindowTitleIsCentredOverTheTitleBar) {
  DrawWindow(7, 6, 0, 0, 640, 25, "Z E C H O M A T");
  auto texts = Texts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0]["x"], 273);
  EXPECT_EQ(texts[0]["y"], 6);
  EXPECT_EQ(texts[0]["colour"], 7);
}

TEST_F(DrawTest, BevelDrawsOnlyTheEdges) {
  g::SetFillStyle(g::SolidFill, 3);
  g::Bar(0, 0, 100, 100);
  DrawBevel(1, 10, 10, 20, 20);
  EXPECT_EQ(At(10, 10), 0);
  EXPECT_EQ(At(20, 20), 0);
  EXPECT_EQ(At(10, 20), 7);
  EXPECT_EQ(At(15, 15), 3);
  EXPECT_EQ(At(9, 15), 3);
}

// A picture where neighbouring pixels differ, so any shifted copy shows.
void FillPattern() {
  for (int y = 180; y < 290; ++y)
    for (int x = 140; x < 500; ++x) g::PutPixel(x, y, (x * 7 + y * 3) % 16);
}

TEST_F(DrawTest, SaveAndRestoreGiveBackEveryPixelOfTheWidenedRectangle) {
  FillPattern();
  const auto before = Screen();
  SaveUnder(165, 200, 470, 265);
  // Draw over more than the widened rectangle (byte columns 20..58, x 160..471).
  g::SetFillStyle(g::SolidFill, 5);
  g::Bar(150, 195, 480, 270);
  RestoreUnder(165, 200, 470, 265);
  const auto after = Screen();
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      bool inside = y >= 200 && y <= 265 && x >= 160 && x <= 471;
      bool drawn = y >= 195 && y <= 270 && x >= 150 && x <= 480;
      int expected = inside || !drawn ? before[y * 640 + x] : 5;
      ASSERT_EQ(after[y * 640 + x], expected) << "at (" << x << ", " << y << ")";
    }
  }
}

TEST_F(DrawTest, SaveStoresRowsOfWholeBytesAfterTheFixedOffset) {
  FillPattern();
  const int w = 39, h = 66, store = 0x9858 + w * h;
  for (int p = 0; p < 4; ++p) {
    pc::vga::Plane(p)[store - 1] = 0xA5;
    pc::vga::Plane(p)[store + w * h] = 0x5A;
  }
  SaveUnder(165, 200, 470, 265);
  for (int p = 0; p < 4; ++p) {
    const uint8_t* plane = pc::vga::Plane(p);
    for (int r = 0; r < h; ++r)
      for (int b = 0; b < w; ++b)
        ASSERT_EQ(plane[store + r * w + b], plane[(200 + r) * 80 + 20 + b]) << p << " " << r;
    EXPECT_EQ(plane[store - 1], 0xA5);
    EXPECT_EQ(plane[store + w * h], 0x5A);
  }
}

TEST_F(DrawTest, SaveAndRestoreLeaveWriteModeZero) {
  for (int round = 0; round < 2; ++round) {
    if (round == 0) SaveUnder(0, 0, 7, 0);
    if (round == 1) RestoreUnder(0, 0, 7, 0);
    pc::PortOut(0x3CE, 5);
    EXPECT_EQ(pc::PortIn(0x3CF) & 3, 0);
  }
  // Ordinary drawing through video memory works again.
  g::PutPixel(3, 3, 12);
  EXPECT_EQ(At(3, 3), 12);
}

TEST_F(DrawTest, BigTextPlotsOneDotPerPatternBit) {
  const std::string text = "M\xEF";  // code 239 shows the pattern of 111, 'o'
  DrawBigText(360, 37, 2, 2, 15, text);
  std::vector<int> expected(640 * 480, 0);
  int dots = 0;
  for (int i = 1; i <= 2; ++i) {
    int c = static_cast<unsigned char>(text[i - 1]) & 0x7F;
    for (int r = 0; r < 8; ++r) {
      uint8_t bits = pc::Peek(0xF000, static_cast<uint16_t>(0xFA6E + 8 * c + r));
      for (int k = 0; k < 8; ++k) {
        if (bits & (0x80 >> k)) {
          expected[(37 + 2 * r) * 640 + 360 + 16 * i + 2 * k] = 15;
          ++dots;
        }
      }
    }
  }
  ASSERT_GT(dots, 20);
  int leftmost = 640;
  for (int y = 30; y < 60; ++y) {
    for (int x = 350; x < 420; ++x) {
      ASSERT_EQ(At(x, y), expected[y * 640 + x]) << "at (" << x << ", " << y << ")";
      if (At(x, y) != 0 && x < leftmost) leftmost = x;
    }
  }
  EXPECT_GE(leftmost, 376);
  EXPECT_LE(leftmost, 376 + 2);  // the first set column of 'M'
}

// A vertical bar 155 pixels long: buttons and thumb 15, thumb top 115 + p * 1.1.
TEST_F(DrawTest, ScrollBarThumbPosition) {
  const int x1 = 600, y1 = 100, x2 = 615, y2 = 255;
  struct Case {
    int percentage, top;
  };
  for (Case c : {Case{0, 115}, Case{20, 137}, Case{100, 225}}) {
    SCOPED_TRACE(c.percentage);
    DrawVScrollBar(c.percentage, 10, 6, x1, y1, x2, y2);
    EXPECT_EQ(At(x1 + 5, c.top + 1), 6);
    EXPECT_EQ(At(x1 + 5, c.top + 2), 7);
    EXPECT_EQ(At(x1 + 5, c.top + 13), 0);
    EXPECT_EQ(At(x1 + 5, c.top + 14), 6);
    EXPECT_EQ(At(x1 + 1, c.top + 8), 0);
    EXPECT_EQ(At(x2 - 1, c.top + 8), 7);
  }
  // The buttons' inner edges, 15 pixels from the ends.
  EXPECT_EQ(At(x1 + 3, y1 + 15), 0);
  EXPECT_EQ(At(x1 + 3, y2 - 15), 7);
  EXPECT_EQ(At(x2, y1 + 16), 0);
}

TEST_F(DrawTest, ThumbPercentageAbove100DrawsLike100) {
  DrawVScrollBar(100, 10, 6, 600, 100, 615, 255);
  DrawHSlider(100, 10, 6, 100, 300, 255, 315);
  const auto at100 = Screen();
  DrawVScrollBar(150, 10, 6, 600, 100, 615, 255);
  DrawHSlider(150, 10, 6, 100, 300, 255, 315);
  EXPECT_EQ(Screen(), at100);
}

TEST_F(DrawTest, SetThumbErasesTheOldThumbAndKeepsTheEdges) {
  DrawVScrollBar(0, 10, 6, 600, 100, 615, 255);
  DrawHSlider(0, 10, 6, 100, 300, 255, 315);
  SetVScrollThumb(100, 10, 6, 600, 100, 615, 255);
  SetHSliderThumb(100, 10, 6, 100, 300, 255, 315);
  const auto moved = Screen();
  DrawVScrollBar(100, 10, 6, 600, 100, 615, 255);
  DrawHSlider(100, 10, 6, 100, 300, 255, 315);
  EXPECT_EQ(Screen(), moved);
}

// A horizontal slider 155 pixels long: the thumb's left edge at 115 + p * 1.1.
TEST_F(DrawTest, SliderThumbPosition) {
  const int x1 = 100, y1 = 300, x2 = 255, y2 = 315;
  struct Case {
    int percentage, left;
  };
  for (Case c : {Case{0, 115}, Case{20, 137}, Case{100, 225}}) {
    SCOPED_TRACE(c.percentage);
    DrawHSlider(c.percentage, 10, 6, x1, y1, x2, y2);
    EXPECT_EQ(At(c.left + 1, y1 + 5), 6);
    EXPECT_EQ(At(c.left + 2, y1 + 5), 0);
    EXPECT_EQ(At(c.left + 13, y1 + 5), 7);
    EXPECT_EQ(At(c.left + 14, y1 + 5), 6);
    EXPECT_EQ(At(c.left + 8, y1 + 1), 7);
    EXPECT_EQ(At(c.left + 8, y2 - 1), 0);
  }
  EXPECT_EQ(At(x1 + 15, y1 + 3), 7);
  EXPECT_EQ(At(x2 - 15, y1 + 3), 0);
}

}  // namespace
