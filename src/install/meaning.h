// SPDX-License-Identifier: GPL-2.0-or-later
// The installer's screens told to the PC as what they are (the screen's
// meaning), on top of what the PC reads from the text screen itself.
#pragma once

// The menu's five entries with the bar on `selected` (1 to 5).
void DescribeMenu(int selected);
// The installation's two paths: the source shown, the target to be typed.
void DescribePaths();
