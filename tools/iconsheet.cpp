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

namespace {

constexpr int kRecordSize = 459;
constexpr int kColumns = 6;
constexpr int kCell = 40;
constexpr int kMargin = 8;

struct Rgb {
  int r, g, b;
};

// The 16-colour mode's default colours with the program's working greys and amber (6-bit).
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

struct Sheet {
  int width, height;
  std::vector<uint8_t> colour;  // logical colours
  void Set(int x, int y, int c) { colour[y * width + x] = static_cast<uint8_t>(c); }
};

// The raised 32 x 32 frame the program draws around an icon button.
void DrawButton(Sheet& s, const uint8_t* record, int x, int y) {
  for (int j = 0; j < 32; ++j)
    for (int i = 0; i < 32; ++i) s.Set(x + i, y + j, 8);
  for (int i = 0; i < 32; ++i) s.Set(x + i, y, 7);
  for (int j = 0; j < 32; ++j) s.Set(x + 31, y + j, 7);
  for (int j = 1; j < 32; ++j) s.Set(x, y + j, 0);
  for (int i = 0; i < 31; ++i) s.Set(x + i, y + 31, 0);
  for (int i = 1; i <= 30; ++i) {
    for (int j = 1; j <= 30; ++j) {
      uint8_t b = record[9 + 30 * ((i + 1) / 2 - 1) + (j - 1)];
      s.Set(x + i, y + j, i % 2 == 1 ? b >> 4 : b & 0x0F);
    }
  }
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
      // A 6-bit DAC component as a real screen shows it.
      row[x * 3] = static_cast<uint8_t>(c.r << 2 | c.r >> 4);
      row[x * 3 + 1] = static_cast<uint8_t>(c.g << 2 | c.g >> 4);
      row[x * 3 + 2] = static_cast<uint8_t>(c.b << 2 | c.b >> 4);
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
    std::string name(reinterpret_cast<const char*>(&data[n * kRecordSize + 1]),
                     std::min<int>(data[n * kRecordSize], 8));
    std::cout << n + 1 << " " << name << "\n";
  }
  if (!WritePng(argv[2], s, scale)) {
    std::remove(argv[2]);  // no half picture
    std::cerr << "iconsheet: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
