// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/text_dump.h"

#include <algorithm>
#include <cstdio>

#include "platform/cp437.h"
#include "platform/memory.h"
#include "platform/vga.h"

namespace host {
namespace {

uint32_t Shown(int colour) {
  pc::vga::Rgb6 c = pc::vga::ShownColour(colour);
  return static_cast<uint32_t>(pc::vga::To8Bit(c.r)) << 16 |
         static_cast<uint32_t>(pc::vga::To8Bit(c.g)) << 8 | pc::vga::To8Bit(c.b);
}

}  // namespace

std::string TrueColourEscape(uint32_t fg, uint32_t bg) {
  char sgr[64];
  std::snprintf(sgr, sizeof sgr, "\x1b[38;2;%u;%u;%u;48;2;%u;%u;%um", fg >> 16, (fg >> 8) & 0xFF,
                fg & 0xFF, bg >> 16, (bg >> 8) & 0xFF, bg & 0xFF);
  return sgr;
}

std::string LastTextScreen(const std::function<std::string(uint32_t fg, uint32_t bg)>& colours) {
  int cursorRow = pc::Peek(pc::kBiosDataSegment, pc::kCursorPosition + 1);
  int rows = std::clamp(cursorRow + 1, 1, pc::kTextRows);
  auto cell = [](int row, int col, int byte) {
    return pc::Peek(pc::kTextSegment, static_cast<uint16_t>(row * pc::kTextRowBytes + col * 2 + byte));
  };
  std::string out;
  for (int row = 0; row < rows; ++row) {
    int end = pc::kTextColumns;
    while (end > 0) {
      uint8_t ch = cell(row, end - 1, 0);
      bool blank = ch == ' ' || ch == 0 || ch == 255;
      if (!blank || (cell(row, end - 1, 1) & 0x70) != 0) break;
      --end;
    }
    int lastAttr = -1;
    for (int col = 0; col < end; ++col) {
      uint8_t ch = cell(row, col, 0);
      uint8_t attr = cell(row, col, 1);
      if (attr != lastAttr) {
        lastAttr = attr;
        out += colours(Shown(attr & 0x0F), Shown((attr >> 4) & 0x07));
      }
      out += pc::Utf8FromCp437Char(ch);
    }
    out += "\x1b[0m\n";
  }
  return out;
}

}  // namespace host
