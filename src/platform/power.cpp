#include "platform/dos.h"
#include "platform/keyboard.h"
#include "platform/memory.h"
#include "platform/mouse.h"
#include "platform/pc.h"
#include "platform/printer.h"
#include "platform/trace.h"
#include "platform/vga.h"

namespace pc {

void PowerOn(const Settings& settings) {
  UseSettings(settings);
  ResetMemory();
  vga::Reset();
  keyboard::Reset();
  mouse::Reset();
  dos::Reset();
  printer::Reset();
  trace::Open(settings.trace);
}

}  // namespace pc
