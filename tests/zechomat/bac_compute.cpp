// SPDX-License-Identifier: GPL-2.0-or-later
// The hourly levels and the peak's text, from the Data record alone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "zechomat/bac/bac.h"
#include "zechomat/bac/data.h"
#include "zechomat/bac/internal.h"

namespace {

// The start values, set here so that these tests need no shell.
void Defaults() {
  std::memset(&DataModule().Data, 0, sizeof DataModule().Data);
  DataModule().Data.rows[0] = {50, 4, 180};
  DataModule().Data.rows[1] = {25, 10, 80};
  DataModule().Data.rows[2] = {2, 40, 0};
}

std::vector<int64_t> Levels() {
  return {ComputeModule().LevelByHour + 1, ComputeModule().LevelByHour + 25};
}

// Levels for hours 1..24: `start` followed by zeros.
std::vector<int64_t> Padded(std::vector<int64_t> start) {
  start.resize(24, 0);
  return start;
}

struct Case {
  const char* name;
  std::function<void()> setUp;
  std::vector<int64_t> levels;  // hours 1..24
  const char* display;
};

class LevelTable : public testing::TestWithParam<Case> {};

TEST_P(LevelTable, LevelsAndPeak) {
  const Case& c = GetParam();
  Defaults();
  c.setUp();
  const int64_t peak = ComputeLevels();
  EXPECT_EQ(ComputeModule().LevelByHour[0], 0);
  EXPECT_EQ(Levels(), c.levels);
  EXPECT_EQ(bac::DotDigitsText(bac::PeakValue(peak)), c.display);
}

INSTANTIATE_TEST_SUITE_P(
    Bac, LevelTable,
    testing::Values(
        Case{"OneBeer", [] { DataModule().Data.Consumption(dkBeer, 1) = 1; }, Padded({17, 9, 1}),
             "0.34"},
        Case{"BeersThenWines",
             [] {
               DataModule().Data.Consumption(dkBeer, 1) = 3;
               DataModule().Data.Consumption(dkWine, 2) = 2;
             },
             Padded({52, 88, 80, 72, 64, 56, 48, 40, 32, 24, 16, 8}), "1.76"},
        Case{"FemaleWine",
             [] {
               DataModule().Data.Sex() = 1;
               DataModule().Data.Weight() = 60;
               DataModule().Data.Consumption(dkWine, 1) = 1;
             },
             Padded({36, 30, 24, 18, 12, 6}), "0.72"},
        Case{"NothingDrunk", [] {}, Padded({}), "0.00"},
        // The hour starts at 0, so nothing is broken down in it.
        Case{"LateBeer", [] { DataModule().Data.Consumption(dkBeer, 6) = 1; },
             Padded({0, 0, 0, 0, 0, 17, 9, 1}), "0.34"},
        Case{"EmptyGlassAndNoAlcohol",
             [] {
               DataModule().Data.GlassSize(dkBeer) = 0;
               DataModule().Data.AlcoholContent(dkWine) = 0;
               DataModule().Data.Consumption(dkBeer, 1) = 10;
               DataModule().Data.Consumption(dkWine, 1) = 10;
             },
             Padded({}), "0.00"},
        // 3 beers (S = 600) tell the factors apart: 42 with 0.68, 52 with 0.55 at 100 kg.
        Case{"HeavyManReduced",
             [] {
               DataModule().Data.BodySize() = 170;
               DataModule().Data.Weight() = 100;
               DataModule().Data.Consumption(dkBeer, 1) = 3;
             },
             Padded({52, 44, 36, 28, 20, 12, 4}), "1.04"},
        Case{"ManAtLimitOf170",
             [] {
               DataModule().Data.BodySize() = 170;
               DataModule().Data.Weight() = 84;
               DataModule().Data.Consumption(dkBeer, 1) = 3;
             },
             Padded({50, 42, 34, 26, 18, 10, 2}), "1.00"},
        Case{"ManExactlyAtLimit",
             [] {
               DataModule().Data.Weight() = 96;
               DataModule().Data.Consumption(dkBeer, 1) = 3;
             },
             Padded({44, 36, 28, 20, 12, 4}), "0.88"},
        Case{"ManJustAboveLimit",
             [] {
               DataModule().Data.Weight() = 97;
               DataModule().Data.Consumption(dkBeer, 1) = 3;
             },
             Padded({53, 45, 37, 29, 21, 13, 5}), "1.06"},
        // The jump at the limit that the lexicon and the manual warn of: a quarter
        // of wine at 180 cm gives 0,36 at 96 kg and 0,44 at 98 kg.
        Case{"WineAtLimit",
             [] {
               DataModule().Data.Weight() = 96;
               DataModule().Data.Consumption(dkWine, 1) = 1;
             },
             Padded({18, 10, 2}), "0.36"},
        Case{"WineOneStepAboveLimit",
             [] {
               DataModule().Data.Weight() = 98;
               DataModule().Data.Consumption(dkWine, 1) = 1;
             },
             Padded({22, 14, 6}), "0.44"},
        Case{"ShortManReduced",
             [] {
               DataModule().Data.BodySize() = 99;
               DataModule().Data.Weight() = 24;
               DataModule().Data.Consumption(dkBeer, 1) = 1;
             },
             Padded({72, 64, 56, 48, 40, 32, 24, 16, 8}), "1.44"},
        // S = 33 at 30 kg and 0.55 is exactly 9.5.
        Case{"HalfRoundsUp",
             [] {
               DataModule().Data.Sex() = 1;
               DataModule().Data.Weight() = 30;
               DataModule().Data.GlassSize(dkBeer) = 11;
               DataModule().Data.AlcoholContent(dkBeer) = 1;
               DataModule().Data.Consumption(dkBeer, 1) = 3;
             },
             Padded({10, 4}), "0.20"},
        // A damaged sex byte: the male factor, the female elimination.
        Case{"SexTwo",
             [] {
               DataModule().Data.Sex() = 2;
               DataModule().Data.Consumption(dkBeer, 1) = 1;
             },
             Padded({17, 11, 5}), "0.34"}),
    [](const testing::TestParamInfo<Case>& test) { return std::string(test.param.name); });

TEST(BacCompute, ByteValuesAllAtMaximumDoNotOverflow) {
  std::memset(&DataModule().Data, 255, sizeof DataModule().Data);
  const int64_t peak = ComputeLevels();
  // S = 3 x 255^3 each hour, 0.55 (255 kg is above the limit), female elimination.
  const int64_t sum = 3LL * 255 * 255 * 255;
  const int64_t amount = std::llround(sum / 100.0 * 95 / (255 * 0.55) * 5);
  for (int h = 1; h <= 24; ++h)
    EXPECT_EQ(ComputeModule().LevelByHour[h], amount * h - 6 * (h - 1)) << h;
  EXPECT_EQ(peak, ComputeModule().LevelByHour[24]);
  EXPECT_EQ(bac::DotDigitsText(bac::PeakValue(peak)), "99.9");
}

TEST(BacCompute, WeightZeroGivesHighFiniteLevels) {
  std::memset(&DataModule().Data, 255, sizeof DataModule().Data);
  DataModule().Data.Weight() = 0;
  const int64_t peak = ComputeLevels();
  for (int h = 1; h <= 24; ++h) EXPECT_GT(ComputeModule().LevelByHour[h], 0) << h;
  EXPECT_GE(peak, 5000);

  Defaults();
  DataModule().Data.Weight() = 0;
  EXPECT_EQ(ComputeLevels(), 0);  // nothing drunk stays 0
  DataModule().Data.Consumption(dkBeer, 1) = 1;
  EXPECT_GT(ComputeLevels(), 0);
}

TEST(BacCompute, PeakTextMatchesIntegerDigitsForEveryPeak) {
  for (int32_t p = 0; p < 5000; ++p) {
    const std::string decimals = std::to_string(2 * (p % 50));
    const std::string expected =
        (std::to_string(p / 50) + "." + (decimals.size() < 2 ? "0" : "") + decimals).substr(0, 4);
    ASSERT_EQ(bac::DotDigitsText(bac::PeakValue(p)), expected) << p;
  }
  EXPECT_EQ(bac::DotDigitsText(bac::PeakValue(555)), "11.1");
  EXPECT_EQ(bac::DotDigitsText(bac::PeakValue(5000)), "99.9");
  EXPECT_EQ(bac::DotDigitsText(bac::PeakValue(2147483647)), "99.9");
}

}  // namespace
