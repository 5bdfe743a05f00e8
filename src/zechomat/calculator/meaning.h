// SPDX-License-Identifier: GPL-2.0-or-later
// The pocket calculator told to the PC as what it is (the screen's meaning):
// its keys and its display.
#pragma once

#include <cstdint>
#include <string_view>

void DescribeCalculator(int16_t x, int16_t y);
void DescribeCalculatorDisplay(int16_t x, int16_t y, std::string_view text);
// The display after Equals or Percent: the result is announced.
void AnnounceCalculatorResult(std::string_view text);
