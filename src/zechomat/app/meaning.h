// SPDX-License-Identifier: GPL-2.0-or-later
// ZECHOMAT's main screen told to the PC as what it is (the screen's meaning):
// the title strip's close box, the toolbar, the logo.
#pragma once

void DescribeMainScreen();
