// SPDX-License-Identifier: GPL-2.0-or-later
// Draws every icon of an icon file as a button on the desktop into one PNG,
// in ZECHOMAT's working palette, to look at the art.
//
// Usage: iconsheet ICONFILE OUTPUT.png [SCALE]
#include <png.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "icon_button.h"

namespace {

constexpr int kRecordSize = icon_button::kRecordSize;
constexpr int kColumns = 6;
constexpr int kCell = 40;
constexpr int kMargin = 8;

using icon_button::kPalette;
using icon_button::Rgb;

struct Sheet {
  int width, height;
  std::vector<uint8_t> colour;  // logical colours
  void Set(int x, int y, int c) { colour[y * width + x] = static_cast<uint8_t>(c); }
};

// The raised 32 x 32 frame the program draws around an icon button.
void DrawButton(Sheet& s, const uint8_t* record, int x, int y) {
  icon_button::DrawButton(record, [&](int i, int j, int c) { s.Set(x + i, y + j, c); });
}

bool WritePng(const std::string& path, const Sheet& s, int scale) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  int w = s.width * scale, h = s.height * scale;
  png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<uint8_t> row(w * 3);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      Rgb c = kPalette[s.colour[(y / scale) * s.width + x / scale]];
      row[x * 3] = icon_button::Screen8(c.r);
      row[x * 3 + 1] = icon_button::Screen8(c.g);
      row[x * 3 + 2] = icon_button::Screen8(c.b);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::cerr << "usage: iconsheet ICONFILE OUTPUT.png [SCALE]\n";
    return 1;
  }
  int scale = argc == 4 ? std::atoi(argv[3]) : 1;
  if (scale < 1 || scale > 16) {
    std::cerr << "iconsheet: the scale is a whole number from 1 to 16\n";
    return 1;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "iconsheet: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), {});
  int count = static_cast<int>(data.size() / kRecordSize);
  if (data.size() % kRecordSize != 0 || count == 0) {
    std::cerr << "iconsheet: " << argv[1] << " is not a whole number of icon records\n";
    return 1;
  }
  int rows = (count + kColumns - 1) / kColumns;
  Sheet s{2 * kMargin + kColumns * kCell - 8, 2 * kMargin + rows * kCell - 8, {}};
  s.colour.assign(s.width * s.height, 6);
  for (int n = 0; n < count; ++n) {
    DrawButton(s, &data[n * kRecordSize], kMargin + (n % kColumns) * kCell,
               kMargin + (n / kColumns) * kCell);
    std::cout << n + 1 << " " << icon_button::Name(&data[n * kRecordSize]) << "\n";
  }
  if (!WritePng(argv[2], s, scale)) {
    std::remove(argv[2]);  // no half picture
    std::cerr << "iconsheet: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
