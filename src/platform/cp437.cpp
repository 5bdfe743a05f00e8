// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/cp437.h"

namespace pc {

std::string Cp437FromUtf8(std::string_view utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    int c = Cp437FromUnicode(DecodeUtf8(utf8, i));
    out.push_back(c < 0 ? '?' : static_cast<char>(c));
  }
  return out;
}

std::string Utf8FromCp437Char(unsigned char c) {
  char32_t u = c == 0 ? U' ' : kCp437Unicode[c];
  std::string out;
  if (u < 0x80) {
    out.push_back(static_cast<char>(u));
  } else if (u < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (u >> 6)));
    out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (u >> 12)));
    out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
  }
  return out;
}

std::string Utf8FromCp437(std::string_view cp437) {
  std::string out;
  for (unsigned char c : cp437) out += Utf8FromCp437Char(c);
  return out;
}

}  // namespace pc
