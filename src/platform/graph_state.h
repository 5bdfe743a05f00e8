// SPDX-License-Identifier: GPL-2.0-or-later
// The graphics library's settings and pen, as the machine holds them.
#pragma once

#include <cstdint>

#include "platform/graph.h"
#include "platform/memory.h"

namespace pc::graph {

struct State {
  bool active = false;
  uint8_t modeBefore = kTextMode;
  int result = grOk;
  int colour = 15;
  int fillPattern = SolidFill;
  int fillColour = 15;
  int penX = 0, penY = 0;
  int direction = HorizDir;
  int size = 1;
  int horizontal = LeftText, vertical = TopText;
};

}  // namespace pc::graph
