// SPDX-License-Identifier: GPL-2.0-or-later
// The pocket calculator: window, keypad and display.
#pragma once

#include <cstdint>

void OpenCalculator(int16_t x, int16_t y);
