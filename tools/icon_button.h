// SPDX-License-Identifier: GPL-2.0-or-later
// An icon record of ZECHOMAT.ICN drawn as the program draws a toolbar button:
// the 30 x 30 picture inside a raised 32 x 32 frame, in the working palette.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace icon_button {

constexpr int kRecordSize = 459;
constexpr int kSize = 32;

struct Rgb {
  int r, g, b;  // 6-bit DAC components
};

// The 16-colour mode's default colours with the program's working greys and amber.
constexpr std::array<Rgb, 16> kPalette = {{{0, 0, 0},
                                           {0, 0, 42},
                                           {0, 42, 0},
                                           {0, 42, 42},
                                           {42, 0, 0},
                                           {42, 0, 42},
                                           {35, 35, 35},
                                           {49, 49, 49},
                                           {39, 39, 39},
                                           {21, 21, 63},
                                           {21, 63, 21},
                                           {21, 63, 63},
                                           {63, 21, 21},
                                           {63, 21, 63},
                                           {50, 40, 0},
                                           {63, 63, 63}}};

// A 6-bit DAC component as a real screen shows it.
constexpr uint8_t Screen8(int v) { return static_cast<uint8_t>(v << 2 | v >> 4); }

// Calls set(x, y, colour) for every pixel of the button, (0, 0) its top left.
template <typename Set>
void DrawButton(const uint8_t* record, Set set) {
  for (int j = 0; j < kSize; ++j)
    for (int i = 0; i < kSize; ++i) set(i, j, 8);
  for (int i = 0; i < kSize; ++i) set(i, 0, 7);
  for (int j = 0; j < kSize; ++j) set(kSize - 1, j, 7);
  for (int j = 1; j < kSize; ++j) set(0, j, 0);
  for (int i = 0; i < kSize - 1; ++i) set(i, kSize - 1, 0);
  for (int i = 1; i <= 30; ++i) {
    for (int j = 1; j <= 30; ++j) {
      uint8_t b = record[9 + 30 * ((i + 1) / 2 - 1) + (j - 1)];
      set(i, j, i % 2 == 1 ? b >> 4 : b & 0x0F);
    }
  }
}

// The record's name (up to 8 characters).
inline std::string Name(const uint8_t* record) {
  return std::string(reinterpret_cast<const char*>(record + 1), record[0] < 8 ? record[0] : 8);
}

}  // namespace icon_button
