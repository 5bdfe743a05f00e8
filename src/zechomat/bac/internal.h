// SPDX-License-Identifier: GPL-2.0-or-later
// Helpers shared by the blood-alcohol window, its dialogs and their tests.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "toolkit/controls.h"

namespace bac {

// The peak in per mille as the dot-matrix number shows it: 99.9 from 5000 level points up.
double PeakValue(int64_t peak);

// The characters ShowDotDigits shows for a value: two decimals, at least four
// characters wide, cut to the first four.
std::string DotDigitsText(double value);

// The hour of the hour strip under pointer x (41..64 hour 1, ..., 593..615 hour 24).
int HourAtX(int x);

// Percentage shown by the weight and size sliders: value * 100 / 254, rounded down.
int PersonPercent(int value);

// A drink kind in words: "Bier", "Wein", "Klarer".
std::string KindName(int kind);

// The icon of a drink kind: "BIER", "WEIN", "KLAR".
const char* DrinkIcon(int kind);

// The box the consumption, person and drink dialogs share, and its close box.
inline constexpr Box kDialogFrame{165, 200, 470, 365};
const Control& DialogCloseBox();

// The event loop of a dialog in kDialogFrame: the pointer is kept inside the
// box, `click` takes every click, and the close box, Escape or Enter end the
// dialog.
void RunDialog(const std::function<void()>& click);

}  // namespace bac
