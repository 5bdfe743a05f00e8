// SPDX-License-Identifier: GPL-2.0-or-later
#include "common/text.h"

#include <algorithm>

namespace {

constexpr unsigned char kLowerUmlauts[] = {129, 132, 148};  // ü ä ö
constexpr unsigned char kUpperUmlauts[] = {154, 142, 153};  // Ü Ä Ö

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The runtime's Val into a 16-bit integer: leading blanks, an optional sign,
// then digits only; anything else, or a value beyond 16 bits, gives 0.
int ValInt(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  if (i == s.size()) return 0;
  long value = 0;
  for (; i < s.size(); ++i) {
    if (!IsDigit(s[i])) return 0;
    value = value * 10 + (s[i] - '0');
    if (value > 32768) return 0;
  }
  value = negative ? -value : value;
  return value > 32767 ? 0 : static_cast<int>(value);
}

// Position (1-based) of the last digit among the first two characters; 0 if none.
size_t LeadingDigits(std::string_view s) {
  size_t k = 0;
  for (size_t i = 0; i < 2 && i < s.size(); ++i)
    if (IsDigit(s[i])) k = i + 1;
  return k;
}

// The month named by the first letters of `s`; 0 when no name fits.
int MonthFromName(std::string_view s) {
  auto at = [&](size_t i) { return i < s.size() ? s[i] : '\0'; };
  switch (at(0)) {
    case 'D':
      return 12;
    case 'N':
      return 11;
    case 'O':
      return 10;
    case 'S':
      return 9;
    case 'F':
      return 2;
    case 'A':
      if (at(1) == 'P') return 4;
      if (at(1) == 'U') return 8;
      return 0;
    case 'M':
      if (at(2) == 'I' || at(2) == 'Y') return 5;
      if (at(2) == 'E' || at(2) == 'R') return 3;
      return 0;
    case 'J':
      if (at(1) == 'A') return 1;
      if (at(1) == 'U' && at(2) == 'N') return 6;
      if (at(1) == 'U' && at(2) == 'L') return 7;
      return 0;
    default:
      return 0;
  }
}

std::string ZeroPadded(int value, int width) {
  std::string s = std::to_string(value);
  if (static_cast<int>(s.size()) < width) s.insert(0, width - s.size(), '0');
  return s;
}

}  // namespace

std::string UpperText(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    auto u = static_cast<unsigned char>(c);
    if (u >= 'a' && u <= 'z') c = static_cast<char>(u - 32);
    for (int i = 0; i < 3; ++i)
      if (u == kLowerUmlauts[i]) c = static_cast<char>(kUpperUmlauts[i]);
  }
  return out;
}

std::string LowerText(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    auto u = static_cast<unsigned char>(c);
    if (u >= 'A' && u <= 'Z') c = static_cast<char>(u + 32);
    for (int i = 0; i < 3; ++i)
      if (u == kUpperUmlauts[i]) c = static_cast<char>(kLowerUmlauts[i]);
  }
  return out;
}

std::string ReverseText(std::string_view text) { return std::string(text.rbegin(), text.rend()); }

int ClassifyText(std::string_view text) {
  if (text.empty()) return 0;
  bool digit = false, other = false;
  int points = 0;
  for (char c : text) {
    if (IsDigit(c))
      digit = true;
    else if (c == '.')
      ++points;
    else
      other = true;
  }
  if (points > 1 && digit) other = true;
  if (other && digit) return 1;
  if (other) return 2;
  if (digit) return points == 0 ? 3 : 4;
  // Points only: no digit, so it reads as a text without digits.
  return 2;
}

std::string NormaliseDate(std::string_view text) {
  std::string s = UpperText(text);
  bool invalid = false;

  size_t k = LeadingDigits(s);
  int day = ValInt(std::string_view(s).substr(0, k));
  if (day < 1 || day > 31) invalid = true;
  s.erase(0, k);

  for (int i = 0; i < 2; ++i)
    if (!s.empty() && static_cast<unsigned char>(s[0]) < '0') s.erase(0, 1);

  k = LeadingDigits(s);
  int month = ValInt(std::string_view(s).substr(0, k));
  if (month > 12) invalid = true;
  if (month < 1 && !invalid) {
    month = MonthFromName(s);
    if (month == 0) invalid = true;
  }

  size_t lastOther = s.find_last_not_of("0123456789");
  if (lastOther != std::string::npos) s.erase(0, lastOther + 1);
  int year = ValInt(s);
  if (year < 1) invalid = true;
  if (s.size() == 1 || s.size() == 3) invalid = true;
  if (s.size() == 2) year += 1900;
  // A year needs to fit its four places.
  if (year > 9999) invalid = true;

  if (!invalid) {
    if (day > 30 && (month == 4 || month == 6 || month == 9 || month == 11)) invalid = true;
    if (day > 29 && month == 2) invalid = true;
  }
  if (invalid) return "NO DATE";
  return ZeroPadded(day, 2) + "." + ZeroPadded(month, 2) + "." + ZeroPadded(year, 4);
}

bool AcceptText(uint8_t mode, std::string& text, bool console) {
  if (text.empty() || text == CancelMark) return true;
  switch (mode) {
    case emMixed:
      return ClassifyText(text) == 1;
    case emAlpha:
      return ClassifyText(text) == 2;
    case emInteger:
      return ClassifyText(text) == 3;
    case emDecimal: {
      int kind = ClassifyText(text);
      return kind == 3 || kind == 4;
    }
    case emDate: {
      if (console) return false;
      std::string date = NormaliseDate(text);
      if (date == "NO DATE") return false;
      text = date;
      return true;
    }
    case emFree:
      return true;
    default:
      return false;
  }
}
