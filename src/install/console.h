// SPDX-License-Identifier: GPL-2.0-or-later
// The installer's console services: cursor shapes, the message line of the
// title box, the yes/no question, blanking a field and the one-line editor.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

void CursorOn();   // the normal underline cursor
void CursorOff();  // no cursor
// Writes `count` blanks in the current colours and puts the cursor back.
void ClearField(int16_t count);
// The text in the message line (row 16, columns 16 to 64); the working window
// (14, 8)-(66, 16) is selected again afterwards, the colours stay set.
void ShowMessageLine(std::string_view text);
// Asks `question` in the message line; true for J or j, false for N or n.
bool ConsoleAskYesNo(std::string_view question);
// Edits `initial` at the cursor in a field of `maxLen` characters; returns
// the accepted text or CancelMark after Esc.
std::string ConsoleEditLine(uint16_t maxLen, uint16_t mode, std::string_view initial);
