// SPDX-License-Identifier: GPL-2.0-or-later
// The mouse driver's counters and the pointer, as the machine holds them.
#pragma once

#include <array>
#include <cstdint>

namespace pc::mouse {

struct Driver {
  bool installed = false;
  bool active = false;
  int x = 320, y = 240;
  int counter = -1;
  int x1 = 0, y1 = 0, x2 = 639, y2 = 479;
  uint8_t buttons = 0;
  std::array<uint16_t, 3> releases{};
  std::array<int, 3> releaseX{}, releaseY{};
};

// Power-on: a driver is there when `installed`, not yet reset by the program.
void Reset(bool installed);

}  // namespace pc::mouse
