// SPDX-License-Identifier: GPL-2.0-or-later
// The curve area as PlotBloodAlcohol leaves it: grid, curve, dot-matrix peak, summary.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/graph.h"
#include "host/attach.h"
#include "platform/host.h"
#include "platform/trace.h"
#include "support/headless.h"
#include "support/pc.h"
#include "support/trace.h"
#include "zechomat/bac/bac.h"
#include "zechomat/bac/data.h"
#include "zechomat/screen_test.h"

namespace g = pc::graph;

namespace {

class BacPlot : public testing::Test {
 protected:
  void SetUp() override {
    host::Settings s;
    ASSERT_TRUE(testing_support::PowerOnInGraphics(s));
    tracePath_ = testing_support::TempDir("bac_plot") + "/trace.jsonl";
    testing_support::OpenTrace(tracePath_);

    std::memset(&DataModule().Data, 0, sizeof DataModule().Data);
    DataModule().Data.rows[0] = {50, 4, 180};
    DataModule().Data.rows[1] = {25, 10, 80};
    DataModule().Data.rows[2] = {2, 40, 0};
  }
  void TearDown() override { pc::trace::Close(); }

  // (x, y, colour, text) of every text drawn so far.
  std::vector<std::string> Texts() {
    pc::trace::Close();
    std::vector<std::string> texts;
    for (const auto& t : screen_test::TracedTexts(tracePath_)) {
      texts.push_back(std::to_string(t.x) + "," + std::to_string(t.y) + "," +
                      std::to_string(t.colour) + "," + t.text);
    }
    return texts;
  }

  std::string tracePath_;
};

// Top-left pixel of dot (c, r) of character i of a number drawn at (460, 195).
int DotX(int i, int c) { return 460 + 28 * i + 4 * c; }
int DotY(int r) { return 195 + 4 * r; }

TEST_F(BacPlot, GridCurveAndPeak) {
  DataModule().Data.Consumption(dkBeer, 1) = 3;
  DataModule().Data.Consumption(dkWine, 2) = 2;  // 52, 88, 80, ..., 8 at hour 12, 0 from hour 13
  PlotBloodAlcohol();

  EXPECT_EQ(g::GetPixel(50, 300), 0);   // black area
  EXPECT_EQ(g::GetPixel(100, 340), 6);  // half per mille line
  EXPECT_EQ(g::GetPixel(137, 300), 6);  // end of hour 4
  EXPECT_EQ(g::GetPixel(137, 389), 6);
  EXPECT_EQ(g::GetPixel(137, 390), 7);  // the vertical lines stop above the light bottom edge

  for (auto [x, y] : {std::pair{41, 390},
                      {65, 338},
                      {89, 302},
                      {113, 310},
                      {329, 382},
                      {353, 390},
                      {500, 390},
                      {617, 390}})
    EXPECT_EQ(g::GetPixel(x, y), 14) << x << "," << y;

  // "1.76": column 5 of the "1" is lit in rows 2..8; the point lights rows 7 and 8 of column 4.
  EXPECT_EQ(g::GetPixel(DotX(1, 5), DotY(1)), 0);
  for (int r = 2; r <= 8; ++r) {
    EXPECT_EQ(g::GetPixel(DotX(1, 5), DotY(r)), 14) << r;
    EXPECT_EQ(g::GetPixel(DotX(1, 5) + 2, DotY(r) + 2), 14) << r;
  }
  EXPECT_EQ(g::GetPixel(DotX(1, 5), DotY(9)), 0);
  EXPECT_EQ(g::GetPixel(DotX(2, 4), DotY(6)), 0);
  EXPECT_EQ(g::GetPixel(DotX(2, 4), DotY(7)), 14);
  EXPECT_EQ(g::GetPixel(DotX(2, 4), DotY(8)), 14);
  // Dark dots are drawn too: they cut the grid line at y = 215, the gaps between them do not.
  EXPECT_EQ(g::GetPixel(DotX(1, 1) + 1, 215), 0);
  EXPECT_EQ(g::GetPixel(DotX(1, 1) + 3, 215), 6);

  // The summary box is cleared first: the grid line at y = 215 is gone at its right edge.
  EXPECT_EQ(g::GetPixel(480, 215), 0);
  const std::vector<std::string> texts = Texts();
  const std::vector<std::string> summary = {"400,205,14,WEIGHT  80", "400,215,14,SIZE   180",
                                            "400,225,14,SEX   MALE"};
  ASSERT_GE(texts.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(texts.end() - 3, texts.end()), summary);
}

TEST_F(BacPlot, LevelsFromTwoHundredAreDrawnAtTheTop) {
  DataModule().Data.Consumption(dkBeer, 1) = 10;  // 173
  DataModule().Data.Consumption(dkBeer, 2) = 10;  // 340
  DataModule().Data.Sex() = 1;
  DataModule().Data.Weight() = 100;
  DataModule().Data.BodySize() = 7;
  PlotBloodAlcohol();
  EXPECT_EQ(g::GetPixel(65, 217), 14);
  EXPECT_EQ(g::GetPixel(89, 190), 14);
  for (int y = 0; y < 190; ++y)
    for (int x = 0; x < 640; ++x) ASSERT_NE(g::GetPixel(x, y), 14) << x << "," << y;
  const std::vector<std::string> texts = Texts();
  ASSERT_GE(texts.size(), 3u);
  EXPECT_EQ(texts[texts.size() - 3], "400,205,14,WEIGHT 100");
  EXPECT_EQ(texts[texts.size() - 2], "400,215,14,SIZE     7");
  EXPECT_EQ(texts[texts.size() - 1], "400,225,14,SEX FEMALE");
}

TEST_F(BacPlot, NothingDrunkIsTheBottomEdge) {
  PlotBloodAlcohol();
  for (int x = 41; x <= 617; ++x) ASSERT_EQ(g::GetPixel(x, 390), 14) << x;
  for (int x = 42; x <= 616; ++x) ASSERT_NE(g::GetPixel(x, 389), 14) << x;
}

TEST_F(BacPlot, DotDigitsReplaceEveryDot) {
  g::SetFillStyle(g::SolidFill, 5);
  g::Bar(480, 190, 620, 240);
  ShowDotDigits(1.76, 460, 195, 0, 14);
  int lit = 0;
  for (int i = 1; i <= 4; ++i)
    for (int c = 1; c <= 7; ++c)
      for (int r = 1; r <= 9; ++r) {
        const int colour = g::GetPixel(DotX(i, c) + 1, DotY(r) + 1);
        ASSERT_TRUE(colour == 0 || colour == 14) << i << c << r;
        lit += colour == 14;
        ASSERT_EQ(g::GetPixel(DotX(i, c) + 3, DotY(r) + 3), 5);  // the 1-pixel gaps stay
      }
  EXPECT_EQ(lit, 19 + 4 + 20 + 27);                        // lit dots of "1", ".", "7", "6"
  EXPECT_EQ(g::GetPixel(DotX(1, 1) - 1, DotY(1)), 5);      // first column at X + 32
  EXPECT_EQ(g::GetPixel(DotX(4, 7) + 2, DotY(9) + 2), 0);  // last dot ends at (602, 233)
  EXPECT_EQ(g::GetPixel(603, 233), 5);
}

}  // namespace
