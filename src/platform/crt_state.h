// The text console's window, colours and pending key, as the machine holds them.
#pragma once

#include <cstdint>

namespace pc::crt {

inline constexpr int kColumns = 80;
inline constexpr int kRows = 25;

struct Console {
  int x1 = 1, y1 = 1, x2 = kColumns, y2 = kRows;  // window, 1-based screen cells
  uint8_t attr = 0x07;
  int pendingScan = -1;  // second half of a key read as 0, scan code
};

}  // namespace pc::crt
