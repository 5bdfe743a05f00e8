// SPDX-License-Identifier: GPL-2.0-or-later
// The blood-alcohol window and its dialogs told to the PC as what they are
// (the screen's meaning): buttons, the curve as a table, the peak, the values.
#pragma once

#include <cstdint>

// The window and its close box; its buttons: the six icons and the hour strip.
void DescribeBloodAlcoholFrame();
void DescribeBloodAlcoholButtons();
// The curve just plotted: the table of hours, the peak, the person's lines.
void DescribeCurve(int64_t peak);
// The count field of drink kind `kind` showing `count`.
void DescribeCount(int kind, int count);
// The person dialog's weight, size and sex fields.
void DescribePersonValue(int top, int value);
void DescribeSex();
// The drink dialog's field at `top` for drink kind `kind`.
void DescribeDrinkValue(int top, int kind, int value);
