// ZECHOMAT's main toolbar: one table of its seven icon buttons, from which the
// main screen draws them, the event reader shows their hints and the main
// dispatch tests their clicks.
#pragma once

#include <array>

struct ToolbarButton {
  const char* icon;  // drawn with its frame at (x, kToolbarY)
  int x;
  const char* hint;  // the status text while the pointer is over the button
  void (*run)();     // what a click on it does
};

inline constexpr int kToolbarY = 30;
extern const std::array<ToolbarButton, 7> kToolbar;

// Whether the pointer is on `button`: (x, y)-(x + 30, y + 30), as on every
// icon button.
bool MouseOnButton(const ToolbarButton& button);

// The calculator from the main screen, its help bar restored afterwards.
void OpenMainCalculator();
