// Starting the emulated PC inside a test.
#pragma once

#include "platform/pc.h"

namespace testing_support {

// Powers the PC on headless with `settings` and enters VGA graphics; false
// when the graphics library refused.
bool PowerOnInGraphics(pc::Settings settings = {});

}  // namespace testing_support
