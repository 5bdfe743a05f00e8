// SPDX-License-Identifier: GPL-2.0-or-later
#include "support/pc.h"

#include "platform/graph.h"

namespace testing_support {

bool PowerOnInGraphics(host::Settings settings) {
  settings.clock = host::Options::Clock::kVirtual;
  host::PowerOn(settings);
  int driver = pc::graph::VGA, mode = pc::graph::VGAHi;
  pc::graph::InitGraph(driver, mode, "");
  return pc::graph::GraphResult() == pc::graph::grOk;
}

}  // namespace testing_support
