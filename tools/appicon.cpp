// SPDX-License-Identifier: GPL-2.0-or-later
// Draws one icon of an icon file as the program's toolbar button, for the
// desktop: a PNG of SIZE x SIZE pixels, or a scalable SVG.
//
// Usage: appicon ICONFILE NAME SIZE OUTPUT.png
//        appicon ICONFILE NAME maskable-SIZE OUTPUT.png
//        appicon ICONFILE NAME svg OUTPUT.svg
//
// A PNG pixel is the average of the button pixels it covers, weighted by the
// area covered: whole multiples of 32 give sharp squares, 16 and 24 keep every
// colour of the art in proportion. The SVG has one square per button pixel,
// joined into runs along each row. A maskable icon (a web app's, which the
// system crops to its own shape) is the desktop's grey edge to edge with the
// button at the largest whole multiple of 32 inside the circle of 80 % of the
// width that every crop keeps. Output appears whole or not at all.
#include <png.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "host/write_whole.h"
#include "icon_button.h"

namespace {

namespace ib = icon_button;
using Button = std::array<uint8_t, ib::kSize * ib::kSize>;  // logical colours, row by row

Button Draw(const uint8_t* record) {
  Button b{};
  ib::DrawButton(record,
                 [&](int x, int y, int c) { b[y * ib::kSize + x] = static_cast<uint8_t>(c); });
  return b;
}

// RGB rows of the button resampled to size x size by area.
std::vector<uint8_t> Resample(const Button& b, int size) {
  std::vector<uint8_t> rgb(static_cast<std::size_t>(size) * size * 3);
  // In units of 1 / (32 * size): target pixel t spans [t * 32, (t + 1) * 32),
  // source pixel s spans [s * size, (s + 1) * size).
  auto overlap = [size](int t, int s) {
    int lo = std::max(t * ib::kSize, s * size), hi = std::min((t + 1) * ib::kSize, (s + 1) * size);
    return hi > lo ? hi - lo : 0;
  };
  for (int ty = 0; ty < size; ++ty) {
    for (int tx = 0; tx < size; ++tx) {
      long sum[3] = {0, 0, 0}, total = 0;
      for (int sy = ty * ib::kSize / size; sy < ib::kSize && sy * size < (ty + 1) * ib::kSize;
           ++sy) {
        int wy = overlap(ty, sy);
        for (int sx = tx * ib::kSize / size; sx < ib::kSize && sx * size < (tx + 1) * ib::kSize;
             ++sx) {
          long w = static_cast<long>(wy) * overlap(tx, sx);
          const ib::Rgb& c = ib::kPalette[b[sy * ib::kSize + sx]];
          sum[0] += w * ib::Screen8(c.r);
          sum[1] += w * ib::Screen8(c.g);
          sum[2] += w * ib::Screen8(c.b);
          total += w;
        }
      }
      for (int k = 0; k < 3; ++k)
        rgb[(static_cast<std::size_t>(ty) * size + tx) * 3 + k] =
            static_cast<uint8_t>((sum[k] + total / 2) / total);
    }
  }
  return rgb;
}

void Append(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))
      ->append(reinterpret_cast<const char*>(data), length);
}

bool EncodePng(const std::vector<uint8_t>& rgb, int size, std::string& out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &out, Append, nullptr);
  png_set_IHDR(png, info, size, size, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < size; ++y)
    png_write_row(png, const_cast<png_bytep>(&rgb[static_cast<std::size_t>(y) * size * 3]));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

std::string Hex(const ib::Rgb& c) {
  static const char* digits = "0123456789abcdef";
  std::string s = "#";
  for (int v : {c.r, c.g, c.b}) {
    uint8_t b = ib::Screen8(v);
    s += digits[b >> 4];
    s += digits[b & 15];
  }
  return s;
}

std::string Svg(const Button& b) {
  std::ostringstream out;
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\" "
         "viewBox=\"0 0 32 32\" shape-rendering=\"crispEdges\">\n";
  for (int y = 0; y < ib::kSize; ++y) {
    for (int x = 0; x < ib::kSize;) {
      int c = b[y * ib::kSize + x], run = 1;
      while (x + run < ib::kSize && b[y * ib::kSize + x + run] == c) ++run;
      out << "<rect x=\"" << x << "\" y=\"" << y << "\" width=\"" << run
          << "\" height=\"1\" fill=\"" << Hex(ib::kPalette[c]) << "\"/>\n";
      x += run;
    }
  }
  out << "</svg>\n";
  return out.str();
}

int Fail(const std::string& message) {
  std::cerr << "appicon: " << message << "\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr
        << "usage: appicon ICONFILE NAME [maskable-]SIZE OUTPUT.png | appicon ICONFILE NAME svg "
           "OUTPUT.svg\n";
    return 1;
  }
  const std::string file = argv[1], name = argv[2], size = argv[3], output = argv[4];
  std::ifstream in(file, std::ios::binary);
  if (!in) return Fail("cannot read " + file);
  std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), {});
  if (data.empty() || data.size() % ib::kRecordSize != 0)
    return Fail(file + " is not a whole number of icon records");
  const uint8_t* record = nullptr;
  for (std::size_t at = 0; at < data.size() && !record; at += ib::kRecordSize)
    if (ib::Name(&data[at]) == name) record = &data[at];
  if (!record) return Fail(file + " has no icon " + name);
  Button button = Draw(record);

  std::string bytes;
  if (size == "svg") {
    bytes = Svg(button);
  } else {
    const std::string maskable = "maskable-";
    bool mask = size.compare(0, maskable.size(), maskable) == 0;
    std::string digits = mask ? size.substr(maskable.size()) : size;
    char* end = nullptr;
    long n = std::strtol(digits.c_str(), &end, 10);
    if (digits.empty() || *end != '\0' || n < 8 || n > 1024 || (mask && n < 64))
      return Fail(
          "the size is svg or a number of pixels from 8 to 1024 (maskable-64 to maskable-1024), "
          "not \"" +
          size + "\"");
    int side = static_cast<int>(n);
    std::vector<uint8_t> rgb;
    if (mask) {
      // Inside the safe circle: side * sqrt(2) <= 0.8 * n.
      int inner = ib::kSize;
      while ((inner + ib::kSize) * (inner + ib::kSize) * 2 * 25 <= 16 * n * n) inner += ib::kSize;
      std::vector<uint8_t> art = Resample(button, inner);
      const ib::Rgb& edge = ib::kPalette[6];
      rgb.resize(static_cast<std::size_t>(side) * side * 3);
      for (std::size_t i = 0; i < rgb.size(); i += 3) {
        rgb[i] = ib::Screen8(edge.r);
        rgb[i + 1] = ib::Screen8(edge.g);
        rgb[i + 2] = ib::Screen8(edge.b);
      }
      int at = (side - inner) / 2;
      for (int y = 0; y < inner; ++y)
        std::copy_n(&art[static_cast<std::size_t>(y) * inner * 3], inner * 3,
                    &rgb[(static_cast<std::size_t>(y + at) * side + at) * 3]);
    } else {
      rgb = Resample(button, side);
    }
    if (!EncodePng(rgb, side, bytes)) return Fail("cannot encode the picture");
  }
  if (!host::WriteWhole(output, bytes)) return Fail("cannot write " + output);
  return 0;
}
