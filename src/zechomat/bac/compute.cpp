// SPDX-License-Identifier: GPL-2.0-or-later
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>

#include "platform/pc.h"
#include "zechomat/bac/bac.h"
#include "zechomat/bac/data.h"
#include "zechomat/bac/internal.h"

ComputeState& ComputeModule() { return pc::ProgramMemory<ComputeState>(); }

namespace {

// Men up to the Broca weight plus 20 percent distribute the alcohol over more
// of their body. 1.2 (size - 100) >= weight, compared exactly in integers.
// Any Sex but 1 takes this rule, so damaged values count as male here and as
// female everywhere else (Sex != 0).
double DistributionFactor() {
  auto& Data = DataModule().Data;
  if (Data.Sex() == 1) return 0.55;
  int overHundred = Data.BodySize() - 100;
  return 6 * overHundred >= 5 * Data.Weight() ? 0.68 : 0.55;
}

}  // namespace

int64_t ComputeLevels() {
  auto& Data = DataModule().Data;
  auto& LevelByHour = ComputeModule().LevelByHour;
  const double r = DistributionFactor();
  // Only a damaged file holds weight 0; it counts as 1 kg so that the
  // division stays finite and the drinks still show (as an extreme level).
  const double weight = Data.Weight() == 0 ? 1.0 : Data.Weight();
  const int64_t elimination = Data.Sex() != 0 ? 6 : 8;

  int64_t level = 0;
  int64_t peak = 0;
  LevelByHour[0] = 0;
  for (int hour = 1; hour <= 24; ++hour) {
    int64_t sum = 0;
    for (int kind = dkBeer; kind <= dkSpirits; ++kind) {
      sum +=
          int64_t{Data.Consumption(kind, hour)} * Data.GlassSize(kind) * Data.AlcoholContent(kind);
    }
    const double amount = sum / 100.0 * 95 / (weight * r) * 5;
    level += std::llround(amount);  // halves away from zero
    // The body starts breaking alcohol down only in an hour that starts above 0.
    if (LevelByHour[hour - 1] != 0) level = std::max<int64_t>(level - elimination, 0);
    LevelByHour[hour] = level;
    peak = std::max(peak, level);
  }
  return peak;
}

namespace bac {

double PeakValue(int64_t peak) { return peak >= 5000 ? 99.9 : peak / 50.0; }

std::string DotDigitsText(double value) {
  char text[400];  // room for any double written with two decimals
  std::snprintf(text, sizeof text, "%4.2f", value);
  return std::string(text).substr(0, 4);
}

}  // namespace bac
