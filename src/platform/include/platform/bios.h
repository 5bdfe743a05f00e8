// SPDX-License-Identifier: GPL-2.0-or-later
// The video and keyboard services of the BIOS (INT 10h, INT 16h) and its ROM font.
#pragma once

#include <cstdint>
#include <string_view>

namespace pc::bios {

// INT 10h.
void SetVideoMode(uint8_t mode);                                    // AH = 00h
void SetCursorShape(uint16_t cx);                                   // AH = 01h: CH start, CL end
void SetCursorPosition(uint8_t page, uint8_t row, uint8_t column);  // AH = 02h, 0-based
void GetCursorPosition(uint8_t page, uint8_t& row, uint8_t& column);
void SetDacRegister(uint16_t reg, uint8_t red, uint8_t green, uint8_t blue);  // AX = 1010h
// AH = 13h: `text` with one attribute at a 0-based row and column of page 0.
// Write modes 0 and 1 differ only in whether the cursor moves (1: it does).
// In text mode the characters and attribute go to B800h; in mode 12h each
// cell is 8 x 16 pixels: with attribute bit 7 the glyph's pixels are XORed
// with the colour (attribute & 0Fh), without it the cell is painted in
// colour 0 and the glyph in the colour.
void WriteString(uint8_t writeMode, uint8_t page, uint8_t attribute, uint8_t row, uint8_t column,
                 std::string_view text);

// INT 16h.
bool KeyAvailable();  // AH = 01h; a poll of the keyboard
uint16_t ReadKey();   // AH = 00h; waits; scan code in the high byte, character in the low

// The glyph patterns that the PC has: 8 x 8 (graphics font, ROM at F000h:FA6Eh
// for codes 0..127) and 8 x 16 (text cells), top row first, leftmost pixel in bit 7.
const uint8_t* Glyph8x8(uint8_t code);
const uint8_t* Glyph8x16(uint8_t code);

}  // namespace pc::bios
