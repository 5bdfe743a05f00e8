// SPDX-License-Identifier: GPL-2.0-or-later
// The calculator's window: drawing, keypad, display and its own mouse calls.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/cp437.h"

// One key of the keypad: drawn, clicked and described from this row.
struct CalculatorKey {
  char code;  // the engine's key code
  std::string_view caption;
  int x1, y1, x2, y2;  // relative to the calculator's top-left corner
  int fill;
  std::string_view name, action;  // UTF-8, for the screen's meaning
};

inline constexpr auto kDivideCaption = "÷"_cp;

// In drawing order, row by row.
inline constexpr std::array<CalculatorKey, 20> kCalculatorKeys = {{
    {'E', "ESC=OFF", 20, 60, 85, 75, 14, "Aus", "Taschenrechner ausschalten"},
    {'<', "<<", 90, 60, 155, 75, 6, "Rücktaste", "Letzte Ziffer löschen"},
    {'C', "C", 20, 80, 50, 100, 14, "Löschen", "Alles löschen"},
    {'P', "%", 55, 80, 85, 100, 6, "Prozent", ""},
    {'*', "*", 90, 80, 120, 100, 6, "Mal", ""},
    {'/', kDivideCaption.view(), 125, 80, 155, 100, 6, "Geteilt durch", ""},
    {'7', "7", 20, 105, 50, 125, 8, "7", ""},
    {'8', "8", 55, 105, 85, 125, 8, "8", ""},
    {'9', "9", 90, 105, 120, 125, 8, "9", ""},
    {'-', "-", 125, 105, 155, 125, 6, "Minus", ""},
    {'4', "4", 20, 130, 50, 150, 8, "4", ""},
    {'5', "5", 55, 130, 85, 150, 8, "5", ""},
    {'6', "6", 90, 130, 120, 150, 8, "6", ""},
    {'+', "+", 125, 130, 155, 150, 6, "Plus", ""},
    {'1', "1", 20, 155, 50, 175, 8, "1", ""},
    {'2', "2", 55, 155, 85, 175, 8, "2", ""},
    {'3', "3", 90, 155, 120, 175, 8, "3", ""},
    {'=', "=", 125, 155, 155, 200, 6, "Gleich", "Ergebnis"},
    {'0', "0", 20, 180, 85, 200, 8, "0", ""},
    {'.', ",", 90, 180, 120, 200, 8, "Komma", ""},
}};

// The key code a console character stands for; 0 when none.
char CalculatorKeyForCharacter(char c);

void DrawCalculator(int16_t x, int16_t y);
char ReadCalculatorKey(int16_t x, int16_t y);
void ShowCalculatorDisplay(int16_t x, int16_t y, std::string_view text);
void MarkCalculatorKey(int16_t x, int16_t y, bool pressed, char key);

void CalcMouseShow();
void CalcMouseHide();
bool CalcMouseInRect(int x1, int y1, int x2, int y2);
int CalcMouseReleases(int button);
void CalcMouseSetRange(int x1, int y1, int x2, int y2);
