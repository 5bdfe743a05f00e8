// SPDX-License-Identifier: GPL-2.0-or-later
// The consumption, person and drink dialogs driven by input scripts in-process.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/graph.h"
#include "host/attach.h"
#include "platform/host.h"
#include "platform/mouse_host.h"
#include "platform/trace.h"
#include "support/headless.h"
#include "support/pc.h"
#include "support/trace.h"
#include "toolkit/mouse.h"
#include "zechomat/bac/bac.h"
#include "zechomat/bac/data.h"
#include "zechomat/bac_paced.h"
#include "zechomat/screen_test.h"

namespace g = pc::graph;

namespace {

std::string Repeat(const std::string& step, int n) {
  std::string script;
  for (int i = 0; i < n; ++i) script += step + "\n";
  return script;
}

using Text = screen_test::DrawnText;

class BacDialog : public testing::Test {
 protected:
  void SetUp() override {
    host::Settings s;
    ASSERT_TRUE(testing_support::PowerOnInGraphics(s));
    MouseReset();
    tracePath_ = testing_support::TempDir("bac_dialogs") + "/trace.jsonl";
    testing_support::OpenTrace(tracePath_);
    std::memset(&DataModule().Data, 0, sizeof DataModule().Data);
    DataModule().Data.rows[0] = {50, 4, 180};
    DataModule().Data.rows[1] = {25, 10, 80};
    DataModule().Data.rows[2] = {2, 40, 0};
  }
  void TearDown() override {
    pc::SetHost(nullptr);
    pc::trace::Close();
  }

  // Runs `dialog` under `script`; the dialog must have closed when the script ends.
  void Run(const std::string& script, const std::function<void()>& dialog) {
    EXPECT_TRUE(screen_test::RunsToEnd(bac_test::Paced(script), dialog))
        << "the dialog did not close";
  }

  // Every text drawn so far; the trace goes on in a new file.
  const std::vector<Text>& Texts() {
    pc::trace::Close();
    for (const Text& t : screen_test::TracedTexts(tracePath_)) texts_.push_back(t);
    tracePath_ += "+";
    testing_support::OpenTrace(tracePath_);
    return texts_;
  }

  // The caption last drawn into the field (x1, y1)-(x2, y2).
  std::string LastIn(int x1, int y1, int x2, int y2) {
    std::string last = "(none)";
    for (const Text& t : Texts())
      if (t.x >= x1 && t.x <= x2 && t.y >= y1 && t.y <= y2) last = t.text;
    return last;
  }

  std::string tracePath_;
  std::vector<Text> texts_;
};

// --- Person dialog: weight slider (215, 240)-(410, 270), size slider one row lower.

constexpr const char* kWeightDown = "click 220 255";
constexpr const char* kWeightUp = "click 400 255";
constexpr const char* kSizeDown = "click 220 295";
constexpr const char* kSizeUp = "click 400 295";

TEST_F(BacDialog, PersonWeightStopsAtBothLimits) {
  Run(Repeat(kWeightDown, 29) + "key Esc\n", PersonDialog);
  EXPECT_EQ(DataModule().Data.Weight(), 24);
  EXPECT_EQ(LastIn(420, 240, 460, 270), "24");

  Run(Repeat(kWeightUp, 116) + "key Esc\n", PersonDialog);
  EXPECT_EQ(DataModule().Data.Weight(), 254);
  EXPECT_EQ(LastIn(420, 240, 460, 270), "254");
  // 254 kg is 100 percent: the thumb's light top edge runs to x = 389 (at 99 percent to 387).
  EXPECT_EQ(g::GetPixel(388, 241), 7);
  EXPECT_EQ(DataModule().Data.BodySize(), 180);
}

struct StepCase {
  const char* name;
  bool weight;
  uint8_t start;
  const char* step;
  int clicks;
  uint8_t expected;
};

class PersonSteps : public BacDialog, public testing::WithParamInterface<StepCase> {};

TEST_P(PersonSteps, StepsOfTwoUnderTheTwoTests) {
  const StepCase& c = GetParam();
  (c.weight ? DataModule().Data.Weight() : DataModule().Data.BodySize()) = c.start;
  Run(Repeat(c.step, c.clicks) + "key Enter\n", PersonDialog);
  EXPECT_EQ(c.weight ? DataModule().Data.Weight() : DataModule().Data.BodySize(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Bac, PersonSteps,
    testing::Values(StepCase{"OddWeightDown", true, 25, kWeightDown, 3, 23},
                    StepCase{"OddWeightUp", true, 253, kWeightUp, 3, 255},
                    StepCase{"OddSizeDown", false, 181, kSizeDown, 1, 179},
                    StepCase{"SizeAtBottom", false, 24, kSizeDown, 2, 24},
                    StepCase{"SizeAtTop", false, 254, kSizeUp, 2, 254},
                    StepCase{"SizeFromZero", false, 0, kSizeUp, 3, 6},
                    StepCase{"WeightFromFileTop", true, 255, kWeightUp, 1, 255}),
    [](const testing::TestParamInfo<StepCase>& test) { return std::string(test.param.name); });

TEST_F(BacDialog, PersonSexAndAverage) {
  Run("click 360 335\nclick 360 335\nkey Esc\n", PersonDialog);
  EXPECT_EQ(DataModule().Data.Sex(), 1);
  EXPECT_EQ(LastIn(420, 320, 460, 350), "W");

  DataModule().Data.Weight() = 200;
  DataModule().Data.BodySize() = 100;
  Run("click 250 335\nrclick\n", PersonDialog);
  EXPECT_EQ(DataModule().Data.Weight(), 80);
  EXPECT_EQ(DataModule().Data.BodySize(), 180);
  EXPECT_EQ(DataModule().Data.Sex(), 0);
  EXPECT_EQ(LastIn(420, 240, 460, 270), "80");
  EXPECT_EQ(LastIn(420, 280, 460, 310), "180");
  EXPECT_EQ(LastIn(420, 320, 460, 350), "M");
  EXPECT_EQ(g::GetPixel(285, 241), 7);  // 80 kg is 31 percent: thumb from x = 276
  EXPECT_EQ(g::GetPixel(350, 241), 6);  // the thumb of 200 kg is gone

  DataModule().Data.Sex() = 1;
  Run("click 395 335\nclick 170 205\n", PersonDialog);
  EXPECT_EQ(DataModule().Data.Sex(), 0);
}

// --- Consumption dialog: rows at y 240, 280, 320; minus at x 215..240, plus at 395..420.

TEST_F(BacDialog, ConsumptionCountsStayWithinZeroToTen) {
  Run(Repeat("click 410 255", 11) + "click 220 295\nclick 410 335\nkey Enter\n",
      [] { ConsumptionDialog(5); });
  EXPECT_EQ(DataModule().Data.Consumption(dkBeer, 5), 10);
  EXPECT_EQ(DataModule().Data.Consumption(dkWine, 5), 0);
  EXPECT_EQ(DataModule().Data.Consumption(dkSpirits, 5), 1);
  for (int h = 1; h <= 24; ++h)
    EXPECT_EQ(DataModule().Data.Consumption(dkBeer, h), h == 5 ? 10 : 0) << h;
  EXPECT_EQ(LastIn(430, 240, 460, 270), "10");
  EXPECT_EQ(LastIn(430, 320, 460, 350), "1");
  EXPECT_EQ(g::GetPixel(392, 241), 7);  // 100 percent: thumb at x = 380 (90 percent: 365)

  bool titled = false;
  for (const Text& t : Texts()) titled |= t.text == "KONSUM STUNDE 5";
  EXPECT_TRUE(titled);
}

TEST_F(BacDialog, ConsumptionCountFromFileComesDown) {
  DataModule().Data.Consumption(dkWine, 24) = 200;
  Run("click 410 295\nclick 220 295\nkey Esc\n", [] { ConsumptionDialog(24); });
  EXPECT_EQ(DataModule().Data.Consumption(dkWine, 24), 199);
}

// --- Drink dialog: size slider (215, 260)-(410, 290), content slider (215, 320)-(410, 350).

TEST_F(BacDialog, DrinkShowsItsValuesAndRecomputesOnClose) {
  DataModule().Data.Consumption(dkBeer, 1) = 1;
  std::memset(ComputeModule().LevelByHour, 0, sizeof ComputeModule().LevelByHour);
  // The curve drawn on closing covers the dialog: look at it while it is open.
  const std::string shot = testing_support::TempDir("bac_drink") + "/open.png";
  Run("shot " + shot + "\nkey Esc\n", [] { DrinkSpecDialog(dkBeer); });
  testing_support::Image open;
  ASSERT_TRUE(testing_support::ReadPng(shot, open));
  constexpr uint32_t kLight = 0xAAAAAA;  // colour 7 in the default palette
  EXPECT_EQ(open.At(312, 261), kLight);  // 50 cl: thumb from x = 302 or 303
  EXPECT_EQ(open.At(248, 321), kLight);  // 4 %: thumb from x = 239
  EXPECT_NE(open.At(312, 321), kLight);
  EXPECT_EQ(ComputeModule().LevelByHour[1], 17);
  int range[4];
  pc::mouse::Range(range[0], range[1], range[2], range[3]);
  EXPECT_EQ(std::vector<int>(range, range + 4), (std::vector<int>{10, 120, 630, 430}));
}

struct DrinkCase {
  const char* name;
  uint8_t size, content;
  std::string script;
  uint8_t expectedSize, expectedContent;
};

class DrinkSteps : public BacDialog, public testing::WithParamInterface<DrinkCase> {};

TEST_P(DrinkSteps, ValuesStayWithinZeroToHundred) {
  const DrinkCase& c = GetParam();
  DataModule().Data.GlassSize(dkSpirits) = c.size;
  DataModule().Data.AlcoholContent(dkSpirits) = c.content;
  Run(c.script + "click 170 205\n", [] { DrinkSpecDialog(dkSpirits); });
  EXPECT_EQ(DataModule().Data.GlassSize(dkSpirits), c.expectedSize);
  EXPECT_EQ(DataModule().Data.AlcoholContent(dkSpirits), c.expectedContent);
  EXPECT_EQ(DataModule().Data.GlassSize(dkBeer), 50);
  EXPECT_EQ(DataModule().Data.AlcoholContent(dkWine), 10);
}

INSTANTIATE_TEST_SUITE_P(
    Bac, DrinkSteps,
    testing::Values(
        DrinkCase{"Steps", 2, 40, "click 400 275\nclick 400 275\nclick 220 335\n", 4, 39},
        DrinkCase{"SizeAtZero", 0, 50, "click 220 275\n", 0, 50},
        DrinkCase{"ContentAtHundred", 20, 100, "click 400 335\n", 20, 100},
        DrinkCase{"AboveHundredOnlyDown", 150, 200,
                  "click 400 275\nclick 220 275\nclick 400 335\nclick 220 335\n", 149, 199}),
    [](const testing::TestParamInfo<DrinkCase>& test) { return std::string(test.param.name); });

// Every way out closes every dialog (the changes stay; there is no cancel).
class Closers : public BacDialog, public testing::WithParamInterface<const char*> {};

TEST_P(Closers, CloseEachDialog) {
  const std::string closer = std::string(GetParam()) + "\n";
  Run("click 410 255\n" + closer, [] { ConsumptionDialog(1); });
  EXPECT_EQ(DataModule().Data.Consumption(dkBeer, 1), 1);
  Run(std::string(kWeightUp) + "\n" + closer, PersonDialog);
  EXPECT_EQ(DataModule().Data.Weight(), 82);
  Run("click 400 275\n" + closer, [] { DrinkSpecDialog(dkWine); });
  EXPECT_EQ(DataModule().Data.GlassSize(dkWine), 26);
}

INSTANTIATE_TEST_SUITE_P(Bac, Closers,
                         testing::Values("key Esc", "key Enter", "rclick", "click 170 205"));

}  // namespace
