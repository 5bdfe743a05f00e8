#include "platform/bios.h"
#include "platform/keyboard.h"
#include "platform/pc.h"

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
