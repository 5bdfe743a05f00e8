// SPDX-License-Identifier: GPL-2.0-or-later
// ZECHOMAT's start-up, main screen and shutdown.
#pragma once

#include <string_view>

int ZechomatMain();  // the whole program; returns the exit code
[[noreturn]] void FatalError(std::string_view message);
bool InitGraphics();
void ScreenOff();
void ScreenOn();
void DrawMainScreen();
void ShowExitScreen();
