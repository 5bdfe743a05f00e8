// SPDX-License-Identifier: GPL-2.0-or-later
// Starting the emulated PC inside a test.
#pragma once

#include "host/attach.h"
#include "platform/host.h"

namespace testing_support {

// A host without input whose clock the test sets.
class ClockHost : public pc::Host {
 public:
  void Poll(bool) override {}
  void Delay(uint32_t ms) override { millis += ms; }
  uint64_t Millis() override { return millis; }
  void ProgramEnded(int) override {}
  uint64_t millis = 0;
};

// Powers the PC on headless with `settings` and enters VGA graphics; false
// when the graphics library refused.
bool PowerOnInGraphics(host::Settings settings = {});

}  // namespace testing_support
