// SPDX-License-Identifier: GPL-2.0-or-later
// The graphics library: the BGI calls of a VGA program, drawing into video memory.
#pragma once

#include <string_view>

namespace pc::graph {

inline constexpr int VGA = 9;
inline constexpr int VGAHi = 2;
inline constexpr int grOk = 0;
inline constexpr int grNotDetected = -2;
inline constexpr int grInvalidDriver = -4;

inline constexpr int SolidFill = 1;
inline constexpr int DefaultFont = 0;
inline constexpr int HorizDir = 0;
inline constexpr int VertDir = 1;
inline constexpr int LeftText = 0, CenterText = 1, RightText = 2;
inline constexpr int BottomText = 0, TopText = 2;

// Registers the linked-in EGA/VGA driver; returns its number or a negative error.
int RegisterBGIdriver();
// VGA/VGAHi: mode 12h with the library's defaults (colour 15, solid fill in
// 15, pen at (0, 0), default font horizontal, left/top). With
// RETROPC_GRAPHICS=none it fails: GraphResult reports grNotDetected.
void InitGraph(int& driver, int& mode, std::string_view path);
int GraphResult();  // the last error, reset to grOk by reading it
void CloseGraph();  // back to the text mode active before InitGraph

void SetColor(int colour);
int GetColor();
void SetFillStyle(int pattern, int colour);
void Bar(int x1, int y1, int x2, int y2);  // filled, no outline
void Line(int x1, int y1, int x2, int y2);
void LineTo(int x, int y);  // moves the pen
void MoveTo(int x, int y);
int GetX();
int GetY();
void PutPixel(int x, int y, int colour);
int GetPixel(int x, int y);
// Text in the 8 x 8 font in the current colour, placed by the justification;
// OutText moves the pen past the text when horizontal and left-justified.
// Vertical text is turned 90 degrees and reads from bottom to top.
void OutTextXY(int x, int y, std::string_view text);
void OutText(std::string_view text);
void SetTextStyle(int font, int direction, int size);
void SetTextJustify(int horizontal, int vertical);
int GetMaxX();
int GetMaxY();

}  // namespace pc::graph
