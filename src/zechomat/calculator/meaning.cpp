// SPDX-License-Identifier: GPL-2.0-or-later
#include "zechomat/calculator/meaning.h"

#include <string>

#include "platform/cp437.h"
#include "platform/semantics.h"
#include "zechomat/calculator/keypad.h"

namespace sem = pc::semantics;

namespace {

// The display's text as read: without its padding, with a decimal comma.
std::string Shown(std::string_view text) {
  size_t first = text.find_first_not_of(' ');
  size_t last = text.find_last_not_of(' ');
  std::string shown =
      first == std::string_view::npos ? "" : std::string(text.substr(first, last - first + 1));
  for (char& c : shown)
    if (c == '.') c = ',';
  return shown;
}

}  // namespace

void DescribeCalculator(int16_t x, int16_t y) {
  sem::Dialog({x + 5, y, x + 170, y + 215}, "Taschenrechner");
  for (const CalculatorKey& key : kCalculatorKeys)
    sem::Button({x + key.x1, y + key.y1, x + key.x2, y + key.y2}, pc::Cp437FromUtf8(key.name),
                pc::Cp437FromUtf8(key.action));
}

void DescribeCalculatorDisplay(int16_t x, int16_t y, std::string_view text) {
  sem::Value({x + 25, y + 20, x + 150, y + 40}, "Anzeige", Shown(text));
}

void AnnounceCalculatorResult(std::string_view text) { sem::Result("Ergebnis " + Shown(text)); }
