// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/terminal/graphics.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <vector>

namespace host::terminal {
namespace {

void Number(std::string& out, int n) { out += std::to_string(n); }

// `count` sixels of `value`, run-length encoded where that is shorter.
void Run(std::string& out, int count, uint8_t value) {
  char ch = static_cast<char>(63 + value);
  if (count >= 4) {
    out += '!';
    Number(out, count);
    out += ch;
  } else {
    out.append(static_cast<size_t>(count), ch);
  }
}

const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string Base64(const uint8_t* data, size_t n) {
  std::string out;
  out.reserve((n + 2) / 3 * 4);
  for (size_t i = 0; i < n; i += 3) {
    uint32_t v = static_cast<uint32_t>(data[i]) << 16;
    if (i + 1 < n) v |= static_cast<uint32_t>(data[i + 1]) << 8;
    if (i + 2 < n) v |= data[i + 2];
    out += kBase64[(v >> 18) & 63];
    out += kBase64[(v >> 12) & 63];
    out += i + 1 < n ? kBase64[(v >> 6) & 63] : '=';
    out += i + 2 < n ? kBase64[v & 63] : '=';
  }
  return out;
}

}  // namespace

std::string EncodeSixel(const Band& band) {
  const int w = band.w;
  // The band's colours, each a register, in the order they first appear.
  std::vector<uint32_t> palette;
  std::vector<uint8_t> index(static_cast<size_t>(w) * band.h);
  uint32_t lastColour = 0;
  int lastIndex = -1;
  for (int y = 0; y < band.h; ++y) {
    const uint32_t* row = band.pixels + static_cast<size_t>(band.y + y) * band.stride + band.x;
    for (int x = 0; x < w; ++x) {
      uint32_t c = row[x] & 0xFFFFFF;
      if (lastIndex < 0 || c != lastColour) {
        auto it = std::find(palette.begin(), palette.end(), c);
        if (it == palette.end()) {
          // More colours than registers cannot come from the VGA; the
          // last register takes the rest.
          if (palette.size() < 256) palette.push_back(c);
          it = palette.end() - 1;
        }
        lastColour = c;
        lastIndex = static_cast<int>(it - palette.begin());
      }
      index[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(lastIndex);
    }
  }

  std::string out = "\x1bP9;1q\"1;1;";
  Number(out, w);
  out += ';';
  Number(out, band.h);
  for (size_t i = 0; i < palette.size(); ++i) {
    out += '#';
    Number(out, static_cast<int>(i));
    out += ";2;";
    Number(out, SixelPercent(static_cast<int>((palette[i] >> 16) & 0xFF)));
    out += ';';
    Number(out, SixelPercent(static_cast<int>((palette[i] >> 8) & 0xFF)));
    out += ';';
    Number(out, SixelPercent(static_cast<int>(palette[i] & 0xFF)));
  }

  std::vector<uint8_t> bits(static_cast<size_t>(w) * palette.size());
  std::vector<bool> present(palette.size());
  for (int top = 0; top < band.h; top += 6) {
    std::fill(bits.begin(), bits.end(), 0);
    std::fill(present.begin(), present.end(), false);
    int lines = std::min(6, band.h - top);
    for (int k = 0; k < lines; ++k) {
      const uint8_t* row = &index[static_cast<size_t>(top + k) * w];
      for (int x = 0; x < w; ++x) {
        bits[static_cast<size_t>(row[x]) * w + x] |= static_cast<uint8_t>(1 << k);
        present[row[x]] = true;
      }
    }
    bool first = true;
    for (size_t c = 0; c < palette.size(); ++c) {
      if (!present[c]) continue;
      if (!first) out += '$';
      first = false;
      out += '#';
      Number(out, static_cast<int>(c));
      const uint8_t* b = &bits[c * w];
      int end = w;
      while (end > 0 && b[end - 1] == 0) --end;
      for (int x = 0; x < end;) {
        int n = 1;
        while (x + n < end && b[x + n] == b[x]) ++n;
        Run(out, n, b[x]);
        x += n;
      }
    }
    if (top + 6 < band.h) out += '-';
  }
  out += "\x1b\\";
  return out;
}

std::string EncodeKitty(const Band& band, int id) {
  std::vector<uint8_t> rgb(static_cast<size_t>(band.w) * band.h * 3);
  size_t at = 0;
  for (int y = 0; y < band.h; ++y) {
    const uint32_t* row = band.pixels + static_cast<size_t>(band.y + y) * band.stride + band.x;
    for (int x = 0; x < band.w; ++x) {
      rgb[at++] = static_cast<uint8_t>(row[x] >> 16);
      rgb[at++] = static_cast<uint8_t>(row[x] >> 8);
      rgb[at++] = static_cast<uint8_t>(row[x]);
    }
  }
  uLongf packedSize = compressBound(static_cast<uLong>(rgb.size()));
  std::vector<uint8_t> packed(packedSize);
  bool zipped = compress2(packed.data(), &packedSize, rgb.data(), static_cast<uLong>(rgb.size()),
                          Z_BEST_SPEED) == Z_OK;
  std::string payload = zipped ? Base64(packed.data(), packedSize) : Base64(rgb.data(), rgb.size());

  std::string out = "\x1b_Ga=d,d=I,i=" + std::to_string(id) + ",q=2\x1b\\";
  // The protocol takes the data in chunks of at most 4096 bytes.
  constexpr size_t kChunk = 4096;
  for (size_t i = 0; i < payload.size() || i == 0; i += kChunk) {
    bool more = i + kChunk < payload.size();
    out += "\x1b_G";
    if (i == 0) {
      out += "a=T,f=24,s=" + std::to_string(band.w) + ",v=" + std::to_string(band.h) +
             ",i=" + std::to_string(id) + ",p=1,q=2,C=1";
      if (zipped) out += ",o=z";
      out += ',';
    }
    out += more ? "m=1;" : "m=0;";
    out += payload.substr(i, kChunk);
    out += "\x1b\\";
    if (payload.empty()) break;
  }
  return out;
}

}  // namespace host::terminal
