// SPDX-License-Identifier: GPL-2.0-or-later
// Drawing primitives and controls: panels, windows, bevels, saving the screen
// under dialogs, large lettering, scroll bars and sliders.
#pragma once

#include <cstdint>
#include <string_view>

// A real-mode far reference: segment and offset.
struct FarPointer {
  uint16_t segment = 0, offset = 0;
};
// The module's part of the program's memory: where the BIOS ROM's 8 x 8
// patterns of codes 0..127 are, which DrawBigText reads.
struct DrawState {
  FarPointer RomFont;
};
DrawState& DrawModule();

// Sets RomFont to the BIOS ROM's 8 x 8 patterns (F000h:FA6Eh).
void StartToolkit();

// style: 0 raised with caption shadow, 1 sunken, other raised without shadow.
void DrawPanel(int style, int textColour, int fillColour, int x1, int y1, int x2, int y2,
               std::string_view caption);
void DrawWindow(int textColour, int titleColour, int x1, int y1, int x2, int y2,
                std::string_view title);
void DrawBevel(int style, int x1, int y1, int x2, int y2);

// Copies the rectangle, widened to whole bytes, to the store in spare video
// memory at A000h:9858h + size through the VGA latches (write mode 1), and back.
void SaveUnder(int x1, int y1, int x2, int y2);
void RestoreUnder(int x1, int y1, int x2, int y2);

void DrawBigText(int x, int y, int scaleX, int scaleY, int colour, std::string_view text);

void DrawVScrollBar(int percentage, int divisor, int fillColour, int x1, int y1, int x2, int y2);
void SetVScrollThumb(int percentage, int divisor, int fillColour, int x1, int y1, int x2, int y2);
void DrawHSlider(int percentage, int divisor, int fillColour, int x1, int y1, int x2, int y2);
void SetHSliderThumb(int percentage, int divisor, int fillColour, int x1, int y1, int x2, int y2);
