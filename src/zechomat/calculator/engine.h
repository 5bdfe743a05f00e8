// SPDX-License-Identifier: GPL-2.0-or-later
// The calculator engine: key codes in, display texts and key markings out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Calculator key codes: '0'..'9', '.', '+', '-', '*', '/', 'P' (percent),
// '=', '<' (backspace), 'C' (clear), 'E' (exit). 0 stands for "none".
inline constexpr char kNoKey = 0;

// Numbers are kept in doubles rounded to a 40-bit significand (39 stored bits
// and the hidden one) after every step, and values below the 8-bit exponent's
// smallest magnitude become 0. That reproduces the calculator's precision, and
// so its display, without emulating the format's bit layout: no value can
// leave the exponent's range at the top, since results stay below ResultLimit
// and operands have at most 12 digits.
using CalcReal = double;
CalcReal RoundToCalcReal(double value);

inline constexpr CalcReal ResultLimit = 2147483640.0;

// The engine's state; it lives for the whole program run.
struct CalculatorState {
  std::string Entry;
  bool NumberEntered = false;
  bool FirstOperand = true;
  CalcReal Accumulator = 0;
  CalcReal Result = 0;
  CalcReal Operand = 0;
  char PendingOperator = kNoKey;  // '+', '-', '*', '/' or none
  bool PercentPending = false;
  char MarkedKey = kNoKey;
};
// The module's part of the program's memory.
struct EngineState {
  CalculatorState Calc;
};
EngineState& EngineModule();

// What the engine sees of the window: its keys, display, key pictures, pauses
// and mouse. The window's own operations stand behind the real one.
class CalculatorIo {
 public:
  virtual ~CalculatorIo() = default;
  virtual char ReadKey(int16_t x, int16_t y) = 0;
  virtual void ShowDisplay(int16_t x, int16_t y, std::string_view text) = 0;
  virtual void MarkKey(int16_t x, int16_t y, bool pressed, char key) = 0;
  virtual void Pause(unsigned milliseconds) = 0;
  virtual int MouseReleases(int button) = 0;
  virtual void MouseSetRange(int x1, int y1, int x2, int y2) = 0;
  virtual void MouseShow() = 0;
  virtual void MouseHide() = 0;
};

void RunCalculator(CalculatorIo& io, int16_t x, int16_t y);
void ClearCalculator(CalculatorIo& io, int16_t x, int16_t y);

// The display text of a result: right-aligned in 12 characters.
std::string FormatCalculatorResult(CalcReal r);
// The value of an entry; a missing digit group counts as 0.
CalcReal ParseCalculatorEntry(std::string_view entry);

// With the window's real operations.
void RunCalculator(int16_t x, int16_t y);
void ClearCalculator(int16_t x, int16_t y);
