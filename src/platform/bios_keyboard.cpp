// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/bios.h"
#include "platform/host.h"
#include "platform/keyboard.h"

namespace pc::bios {

bool KeyAvailable() {
  PollKeyboardInput();
  return !keyboard::BufferEmpty();
}

uint16_t ReadKey() {
  while (keyboard::BufferEmpty()) PollKeyboardInput();
  return keyboard::PopWord();
}

}  // namespace pc::bios
