// SPDX-License-Identifier: GPL-2.0-or-later
// Text services shared by both programs: the cancel mark, the editing modes,
// case and order of texts with the German umlauts, classifying numbers, dates.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Returned by editors and dialogs when the user cancels; no key produces it.
inline const std::string CancelMark(1, static_cast<char>(200));

enum EditMode : uint8_t {
  emMixed = 1,
  emAlpha = 2,
  emInteger = 3,
  emDecimal = 4,
  emDate = 5,
  emFree = 6,
};

std::string UpperText(std::string_view text);
std::string LowerText(std::string_view text);
std::string ReverseText(std::string_view text);
// 0 empty, 1 mixed, 2 no digits, 3 whole number, 4 decimal number.
int ClassifyText(std::string_view text);
// "DD.MM.YYYY" or "NO DATE".
std::string NormaliseDate(std::string_view text);
std::string TodayText();
// Whether `text` passes the acceptance test of `mode` at Enter; in emDate an
// accepted text is replaced by the normalised date. `console` selects the
// installer's editor, which has no date mode.
bool AcceptText(uint8_t mode, std::string& text, bool console = false);
