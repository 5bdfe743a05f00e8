// SPDX-License-Identifier: GPL-2.0-or-later
// The VGA adapter's registers and planes, as the machine holds them.
#pragma once

#include <cstdint>

#include "platform/memory.h"
#include "platform/vga.h"

namespace pc::vga {

inline constexpr int kAttributeRegisters = 0x15;
inline constexpr int kGcRegisters = 9;

struct State {
  uint8_t mode = kTextMode;
  uint8_t planes[4][kPlaneBytes] = {};
  uint8_t latches[4] = {};

  uint8_t seqIndex = 0;
  uint8_t seq[5] = {};
  uint8_t gcIndex = 0;
  uint8_t gc[kGcRegisters] = {};
  uint8_t crtcIndex = 0;
  uint8_t crtc[0x19] = {};
  uint8_t misc = 0x63;
  uint8_t status = 0;

  bool attrData = false;  // the flip-flop: false while the next 3C0h write is an index
  uint8_t attrIndex = 0x20;
  uint8_t attr[kAttributeRegisters] = {};

  Rgb6 dac[256];
  uint8_t pelMask = 0xFF;
  uint8_t dacWriteIndex = 0, dacReadIndex = 0;
  int dacWriteComponent = 0, dacReadComponent = 0;
  bool dacReading = false;
  uint8_t dacPending[3] = {};

  uint64_t changes = 1;
};

}  // namespace pc::vga
