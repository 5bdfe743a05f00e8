// SPDX-License-Identifier: GPL-2.0-or-later
// ZECHOMAT's main toolbar and the main screen's dispatch: one table of the
// seven icon buttons, from which the main screen draws and describes them,
// the hover help shows their hints and the dispatch tests their clicks.
#pragma once

#include <array>

#include "toolkit/controls.h"

struct ToolbarButton {
  const char* icon;  // drawn with its frame at the control's top left
  Control control;
  const char* hint;  // the status text while the pointer is over the button
  void (*run)();     // what a click on it does
};

inline constexpr int kToolbarY = 30;
extern const std::array<ToolbarButton, 7> kToolbar;

// The title strip's close box: it ends the program, like END.
const Control& TitleCloseBox();

// Whether the pointer is on `button`.
bool MouseOnButton(const ToolbarButton& button);
// The hover help of the main screen: the hint of the button under the pointer.
void ShowToolbarHint();

// Reads one event and does what the main screen does with it.
void MainDispatch();

// The calculator from the main screen, its help bar restored afterwards.
void OpenMainCalculator();
