// SPDX-License-Identifier: GPL-2.0-or-later
// A part of the PC's picture in a terminal's graphics protocol: a sixel
// image (DEC's, spoken by xterm, mlterm, foot, WezTerm ...) or an image of
// the kitty graphics protocol (kitty, WezTerm, Ghostty, Konsole). Each is
// drawn at the terminal's cursor, its top left in that cell.
#pragma once

#include <cstdint>
#include <string>

namespace host::terminal {

// The part x .. x+w-1, y .. y+h-1 of a picture `stride` pixels wide
// (0x00RRGGBB per pixel, row after row).
struct Band {
  const uint32_t* pixels = nullptr;
  int stride = 0;
  int x = 0, y = 0, w = 0, h = 0;
};

// The band as one sixel image with pixels of 1:1, every pixel painted,
// colour registers set from the band's own colours (up to 256; the VGA's
// graphics mode has 16). Colours are given in sixel's whole percent.
std::string EncodeSixel(const Band& band);

// The band as image `id` of the kitty graphics protocol, 24-bit RGB
// compressed with zlib, replacing what that id showed before; the cursor
// stays where it is and the terminal sends no answer.
std::string EncodeKitty(const Band& band, int id);

// The percent a sixel colour register takes for the 8-bit component `v`,
// and the 8-bit component a terminal shows for it.
inline int SixelPercent(int v) { return (v * 100 + 127) / 255; }
inline int FromSixelPercent(int p) { return (p * 255 + 50) / 100; }

}  // namespace host::terminal
