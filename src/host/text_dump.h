// SPDX-License-Identifier: GPL-2.0-or-later
// The text screen a run leaves on the terminal it was started from, as a DOS
// program leaves its last screen behind when it ends.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace host {

// Rows 1 to the cursor's, each cell's character as UTF-8 after the escape
// `colours(fg, bg)` gives for its colours (0xRRGGBB, as the screen shows
// them); blank cells on black at a row's end are left to the terminal.
std::string LastTextScreen(const std::function<std::string(uint32_t fg, uint32_t bg)>& colours);

// The escape of a true-colour terminal for those colours.
std::string TrueColourEscape(uint32_t fg, uint32_t bg);

}  // namespace host
