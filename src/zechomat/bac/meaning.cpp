// SPDX-License-Identifier: GPL-2.0-or-later
#include "zechomat/bac/meaning.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/cp437.h"
#include "platform/semantics.h"
#include "zechomat/bac/bac.h"
#include "zechomat/bac/data.h"
#include "zechomat/bac/internal.h"

namespace sem = pc::semantics;

namespace {

// A number with a decimal comma, as a German reader expects it.
std::string WithComma(std::string text) {
  for (char& c : text)
    if (c == '.') c = ',';
  return text;
}

// Level points (1/50 per mille) as per mille with two decimals: 26 is "0,52".
std::string PerMille(int64_t points) {
  const bool negative = points < 0;
  const uint64_t hundredths = (negative ? 0 - static_cast<uint64_t>(points) : points) * 2;
  std::string cents = std::to_string(hundredths % 100);
  if (cents.size() < 2) cents.insert(0, 1, '0');
  return (negative ? "-" : "") + std::to_string(hundredths / 100) + "," + cents;
}

}  // namespace

namespace bac {

std::string KindName(int kind) {
  switch (kind) {
    case dkBeer:
      return "Bier";
    case dkWine:
      return "Wein";
    default:
      return "Klarer";
  }
}

}  // namespace bac

using bac::KindName;

void DescribeCurve(int64_t peak) {
  std::vector<sem::TableRow> rows;
  rows.reserve(24);
  for (int h = 1; h <= 24; ++h) {
    rows.push_back({{41 + 24 * (h - 1) + 1, 190, 41 + 24 * h, 390},
                    {std::to_string(h), PerMille(ComputeModule().LevelByHour[h]),
                     std::to_string(DataModule().Data.Consumption(dkBeer, h)),
                     std::to_string(DataModule().Data.Consumption(dkWine, h)),
                     std::to_string(DataModule().Data.Consumption(dkSpirits, h))}});
  }
  sem::Table({41, 190, 616, 390}, "Blutalkohol im Verlauf",
             {"Stunde", "Promille", "Bier", "Wein", "Klarer"}, std::move(rows));
  const std::string shown = WithComma(bac::DotDigitsText(bac::PeakValue(peak)));
  sem::Value({491, 198, 603, 234}, "Höchstwert in Promille"_cp.view(), shown);
  sem::Value({400, 205, 480, 212}, "Gewicht in kg", std::to_string(DataModule().Data.Weight()));
  sem::Value({400, 215, 480, 222}, "Größe in cm"_cp.view(),
             std::to_string(DataModule().Data.BodySize()));
  sem::Value({400, 225, 480, 232}, "Geschlecht",
             DataModule().Data.Sex() == 0 ? "männlich"_cp.view() : "weiblich");
  sem::Result("Höchstwert "_cp.str() + shown + " Promille");
}

void DescribeCount(int kind, int count) {
  const int y = 240 + 40 * (kind - 1);
  sem::Value({430, y, 460, y + 30}, KindName(kind) + ", Gläser"_cp.str(), std::to_string(count));
}

void DescribePersonValue(int top, int value) {
  sem::Value({420, top, 460, top + 30}, top == 240 ? "Gewicht in kg" : "Größe in cm"_cp.view(),
             std::to_string(value));
}

void DescribeSex() {
  sem::Value({420, 320, 460, 350}, "Geschlecht",
             DataModule().Data.Sex() == 0 ? "männlich"_cp.view() : "weiblich");
}

void DescribeDrinkValue(int top, int kind, int value) {
  const std::string what = top == 260 ? "Glasgröße in cl"_cp.str() : "Alkoholgehalt in %";
  sem::Value({420, top, 460, top + 30}, KindName(kind) + ", " + what, std::to_string(value));
}
