// SPDX-License-Identifier: GPL-2.0-or-later
// The text console's window, colours and pending key, as the machine holds them.
#pragma once

#include <cstdint>

#include "platform/memory.h"

namespace pc::crt {

inline constexpr int kColumns = kTextColumns;
inline constexpr int kRows = kTextRows;

struct Console {
  int x1 = 1, y1 = 1, x2 = kColumns, y2 = kRows;  // window, 1-based screen cells
  uint8_t attr = 0x07;
  int pendingScan = -1;  // second half of a key read as 0, scan code
};

}  // namespace pc::crt
