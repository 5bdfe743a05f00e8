// SPDX-License-Identifier: GPL-2.0-or-later
// The text console: windows, colours, cursor, writing, keys, delay.
#pragma once

#include <string_view>

namespace pc::crt {

void Init();  // the console takes over the screen: full window, colour 7 on 0
// Window in 1-based screen columns and rows; the cursor goes to its top left.
void Window(int x1, int y1, int x2, int y2);
void TextColor(int colour);       // 0..15, +128 blinks
void TextBackground(int colour);  // 0..7
int TextAttr();
void ClrScr();  // clears the window in the background colour, cursor to (1, 1)
void ClrEol();
void GotoXY(int x, int y);  // relative to the window; ignored outside it
int WhereX();
int WhereY();
void InsLine();  // inserts an empty row at the cursor's row; the window's last row drops out
// Writes at the cursor with the current attribute; wraps at the window's
// right edge and scrolls the window when its last cell is written past.
// CR, LF, BS and BEL act as controls.
void Write(std::string_view text);
void WriteLn(std::string_view text = {});
bool KeyPressed();  // a poll of the keyboard
char ReadKey();     // waits; 0 and then the scan code for keys without a character
void Delay(unsigned milliseconds);
void SetCheckBreak(bool on);  // Ctrl-Break checking; off means it never aborts

}  // namespace pc::crt
