// SPDX-License-Identifier: GPL-2.0-or-later
#include "zechomat/calculator/engine.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/pc.h"

EngineState& EngineModule() { return pc::ProgramMemory<EngineState>(); }

namespace {

constexpr int kDisplayWidth = 12;

// Fixed-point text of v with `decimals` decimals.
std::string Fixed(double v, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  return text;
}

bool IsDigit(char key) { return key >= '0' && key <= '9'; }
bool IsOperator(char key) { return key == '+' || key == '-' || key == '*' || key == '/'; }

// A number has been completed: combine it with the running calculation.
void Operate(CalculatorIo& io, int16_t x, int16_t y) {
  auto& Calc = EngineModule().Calc;
  Calc.Operand = ParseCalculatorEntry(Calc.Entry);
  if (Calc.PercentPending) {
    Calc.Operand = RoundToCalcReal(RoundToCalcReal(Calc.Accumulator / 100) * Calc.Operand);
    Calc.PercentPending = false;
  }
  if (Calc.FirstOperand) {
    Calc.Result = Calc.Operand;
    Calc.FirstOperand = false;
  } else {
    switch (Calc.PendingOperator) {
      case '+':
        Calc.Result = RoundToCalcReal(Calc.Accumulator + Calc.Operand);
        break;
      case '-':
        Calc.Result = RoundToCalcReal(Calc.Accumulator - Calc.Operand);
        break;
      case '*':
        Calc.Result = RoundToCalcReal(Calc.Accumulator * Calc.Operand);
        break;
      case '/':
        if (Calc.Operand != 0) {
          Calc.Result = RoundToCalcReal(Calc.Accumulator / Calc.Operand);
        } else {
          ClearCalculator(io, x, y);
        }
        break;
      default:
        break;
    }
  }
  if (std::fabs(Calc.Result) < ResultLimit) {
    io.Pause(10);
    io.ShowDisplay(x, y, FormatCalculatorResult(Calc.Result));
    Calc.Accumulator = Calc.Result;
  } else {
    io.ShowDisplay(x, y, " E R R O R ");
    io.Pause(200);
    ClearCalculator(io, x, y);
  }
  Calc.Entry.clear();
  Calc.NumberEntered = false;
}

void AppendToEntry(char c) {
  auto& Calc = EngineModule().Calc;
  if (Calc.Entry.size() < kDisplayWidth) Calc.Entry += c;
}

// First stage: whether the key is taken, and what taking it does at once.
bool Accept(CalculatorIo& io, int16_t x, int16_t y, char key) {
  auto& Calc = EngineModule().Calc;
  if (IsDigit(key)) {
    Calc.NumberEntered = true;
  } else if (key == '.') {
    if (Calc.Entry.find('.') != std::string::npos) return false;
    Calc.NumberEntered = true;
  } else if (key == 'P') {
    Calc.PercentPending = true;
  } else if (key == 'C') {
    ClearCalculator(io, x, y);
  } else if (key == '=') {
    io.Pause(1);
  } else if (key == '<') {
    if (!Calc.NumberEntered) return false;
    io.Pause(1);
  } else if (!IsOperator(key) && key != 'E') {
    return false;  // not a calculator key
  }
  return true;
}

// Third stage.
void Process(CalculatorIo& io, int16_t x, int16_t y, char key) {
  auto& Calc = EngineModule().Calc;
  if (key == '<') {
    if (Calc.Entry.size() > 1) {
      Calc.Entry.pop_back();
    } else {
      Calc.Entry = "0";
    }
    io.ShowDisplay(x, y, Calc.Entry);
  } else if (IsDigit(key) || key == '.') {
    AppendToEntry(key);
    io.ShowDisplay(x, y, Calc.Entry);
  } else if (IsOperator(key)) {
    if (Calc.NumberEntered) Operate(io, x, y);
    Calc.PendingOperator = key;
  } else if (key == 'P' || key == '=') {
    if (Calc.NumberEntered) Operate(io, x, y);
  }
}

}  // namespace

CalcReal RoundToCalcReal(double value) {
  // The format has no negative zero: -3 x 0 is plain 0, not "-0" on the display.
  if (value == 0) return 0;
  if (!std::isfinite(value)) return value;
  int exponent;
  double mantissa = std::frexp(value, &exponent);  // [0.5, 1)
  double rounded = std::ldexp(std::nearbyint(std::ldexp(mantissa, 40)), exponent - 40);
  // The smallest magnitude the 8-bit exponent holds is 2^-128; below it the value is 0.
  if (std::fabs(rounded) < 0x1p-128) return 0;
  return rounded;
}

CalcReal ParseCalculatorEntry(std::string_view entry) {
  std::string_view whole = entry, fraction;
  if (size_t point = entry.find('.'); point != std::string_view::npos) {
    whole = entry.substr(0, point);
    fraction = entry.substr(point + 1);
  }
  std::string text = (whole.empty() ? std::string("0") : std::string(whole)) + "." +
                     (fraction.empty() ? std::string("0") : std::string(fraction));
  // strtod in the C locale reads what from_chars reads here (not every
  // standard library has a floating-point from_chars); it would also take
  // leading blanks and a plus sign, which from_chars refuses.
  if (text[0] == '+' || std::isspace(static_cast<unsigned char>(text[0]))) return 0;
  errno = 0;
  char* end = nullptr;
  double value = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || errno == ERANGE) return 0;
  return RoundToCalcReal(value);
}

std::string FormatCalculatorResult(CalcReal r) {
  double magnitude = std::fabs(r);
  int n = 1;
  for (double limit = 10; magnitude >= limit && n < 10; limit *= 10) ++n;
  std::string text = Fixed(magnitude, 11 - n).substr(0, kDisplayWidth);
  int k = n >= 3 ? 11 - n : 8 - n;
  size_t point = text.find('.');
  std::string decimals = point == std::string::npos ? "" : text.substr(point + 1, k);
  int d = 0;
  for (int i = 0; i < static_cast<int>(decimals.size()); ++i)
    if (decimals[i] != '0') d = i + 1;
  std::string shown = Fixed(r, d);
  if (shown.size() < kDisplayWidth) shown.insert(0, kDisplayWidth - shown.size(), ' ');
  return shown.substr(0, kDisplayWidth);
}

void ClearCalculator(CalculatorIo& io, int16_t x, int16_t y) {
  auto& Calc = EngineModule().Calc;
  Calc.Entry.clear();
  Calc.NumberEntered = false;
  Calc.FirstOperand = true;
  Calc.Accumulator = 0;
  Calc.Result = 0;
  io.ShowDisplay(x, y, "0");
}

void RunCalculator(CalculatorIo& io, int16_t x, int16_t y) {
  auto& Calc = EngineModule().Calc;
  io.MouseReleases(1);
  io.MouseSetRange(x, y + 40, x + 170, y + 210);
  io.MouseShow();
  Calc.MarkedKey = kNoKey;
  ClearCalculator(io, x, y);
  for (;;) {
    char key;
    do {
      key = io.ReadKey(x, y);
    } while (!Accept(io, x, y, key));
    if (key == 'E') break;
    if (key != Calc.MarkedKey) {
      if (Calc.MarkedKey != kNoKey) io.MarkKey(x, y, false, Calc.MarkedKey);
      io.MarkKey(x, y, true, key);
      Calc.MarkedKey = key;
    }
    Process(io, x, y, key);
  }
  io.MouseHide();
}
