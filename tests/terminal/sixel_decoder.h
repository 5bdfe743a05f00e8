// SPDX-License-Identifier: GPL-2.0-or-later
// A small sixel decoder for the tests: paints the sixel images of a byte
// stream onto a canvas of pixels, each image at the cell the cursor was
// placed at (CSI row ; col H) before it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/terminal/graphics.h"

namespace testing_support {

inline constexpr uint32_t kUnpainted = 0xFF000000;

struct SixelCanvas {
  int width = 0, height = 0;
  int cellWidth = 8, cellHeight = 16;
  std::vector<uint32_t> pixels;  // kUnpainted where no image painted
  int images = 0;
  SixelCanvas(int w, int h, int cw, int ch)
      : width(w), height(h), cellWidth(cw), cellHeight(ch), pixels(size_t(w) * h, kUnpainted) {}
  uint32_t At(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

// Reads a number at s[i]; -1 when there is none.
inline int SixelNumber(std::string_view s, size_t& i) {
  if (i >= s.size() || s[i] < '0' || s[i] > '9') return -1;
  int v = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') v = v * 10 + (s[i++] - '0');
  return v;
}

// Paints one image's data (after its 'q') with its top left at (x0, y0).
inline void PaintSixel(std::string_view d, int x0, int y0, SixelCanvas& canvas) {
  uint32_t registers[256] = {};
  int colour = 0, x = 0, y = 0;
  size_t i = 0;
  auto paint = [&](int bits, int count) {
    for (int n = 0; n < count; ++n, ++x)
      for (int k = 0; k < 6; ++k)
        if (bits & (1 << k)) {
          int px = x0 + x, py = y0 + y + k;
          if (px >= 0 && py >= 0 && px < canvas.width && py < canvas.height)
            canvas.pixels[size_t(py) * canvas.width + px] = registers[colour];
        }
  };
  while (i < d.size()) {
    char c = d[i];
    if (c == '"') {  // raster attributes: skipped
      ++i;
      while (i < d.size() && ((d[i] >= '0' && d[i] <= '9') || d[i] == ';')) ++i;
    } else if (c == '#') {
      ++i;
      int n = SixelNumber(d, i);
      if (i < d.size() && d[i] == ';') {
        ++i;
        int type = SixelNumber(d, i);
        int v[3] = {};
        for (int& part : v) {
          if (i < d.size() && d[i] == ';') ++i;
          part = SixelNumber(d, i);
        }
        if (type == 2 && n >= 0 && n < 256)
          registers[n] = (uint32_t(host::terminal::FromSixelPercent(v[0])) << 16) |
                         (uint32_t(host::terminal::FromSixelPercent(v[1])) << 8) |
                         uint32_t(host::terminal::FromSixelPercent(v[2]));
      }
      if (n >= 0 && n < 256) colour = n;
    } else if (c == '!') {
      ++i;
      int count = SixelNumber(d, i);
      if (i < d.size() && d[i] >= 63 && d[i] <= 126) paint(d[i++] - 63, count);
    } else if (c == '$') {
      x = 0;
      ++i;
    } else if (c == '-') {
      x = 0;
      y += 6;
      ++i;
    } else if (c >= 63 && c <= 126) {
      paint(c - 63, 1);
      ++i;
    } else {
      ++i;
    }
  }
}

// Paints every sixel image of `stream` onto `canvas`.
inline void DecodeSixelStream(std::string_view s, SixelCanvas& canvas) {
  int row = 1, col = 1;
  for (size_t i = 0; i + 1 < s.size(); ++i) {
    if (s[i] != 0x1B) continue;
    if (s[i + 1] == '[') {
      size_t k = i + 2;
      int a = SixelNumber(s, k), b = -1;
      if (k < s.size() && s[k] == ';') {
        ++k;
        b = SixelNumber(s, k);
      }
      if (k < s.size() && s[k] == 'H') {
        row = a < 1 ? 1 : a;
        col = b < 1 ? 1 : b;
      }
    } else if (s[i + 1] == 'P') {
      size_t q = s.find('q', i);
      size_t end = s.find("\x1b\\", i);
      if (q == std::string_view::npos || end == std::string_view::npos || q > end) continue;
      PaintSixel(s.substr(q + 1, end - q - 1), (col - 1) * canvas.cellWidth,
                 (row - 1) * canvas.cellHeight, canvas);
      ++canvas.images;
      i = end;
    }
  }
}

}  // namespace testing_support
