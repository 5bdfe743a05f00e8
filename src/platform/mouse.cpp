// SPDX-License-Identifier: GPL-2.0-or-later
#include <algorithm>
#include <array>

#include "platform/host.h"
#include "platform/machine.h"
#include "platform/mouse_host.h"

namespace pc::mouse {
namespace {

int Signed(uint16_t v) { return static_cast<int16_t>(v); }

void Confine() {
  Driver& driver = CurrentMachine().mouse;
  driver.x = std::clamp(driver.x, driver.x1, driver.x2);
  driver.y = std::clamp(driver.y, driver.y1, driver.y2);
}

}  // namespace

void Reset(bool installed) {
  Driver& driver = CurrentMachine().mouse;
  driver = Driver{};
  driver.installed = installed;
}

void Int33(Regs& regs) {
  Driver& driver = CurrentMachine().mouse;
  if (!driver.installed) return;
  switch (regs.ax) {
    case 0: {
      uint8_t held = driver.buttons;
      driver = Driver{};
      driver.installed = true;
      driver.active = true;
      driver.buttons = held;
      regs.ax = 0xFFFF;
      regs.bx = 2;
      break;
    }
    case 1:
      if (driver.counter < 0) ++driver.counter;
      break;
    case 2:
      if (driver.counter > -32768) --driver.counter;
      break;
    case 3:
      PollInput();
      regs.bx = driver.buttons;
      regs.cx = static_cast<uint16_t>(driver.x);
      regs.dx = static_cast<uint16_t>(driver.y);
      break;
    case 6: {
      PollInput();
      uint16_t b = regs.bx;
      regs.ax = driver.buttons;
      if (b < driver.releases.size()) {
        regs.bx = driver.releases[b];
        regs.cx = static_cast<uint16_t>(driver.releaseX[b]);
        regs.dx = static_cast<uint16_t>(driver.releaseY[b]);
        driver.releases[b] = 0;
      } else {
        regs.bx = regs.cx = regs.dx = 0;
      }
      break;
    }
    case 7:
    case 8: {
      int lo = Signed(regs.cx), hi = Signed(regs.dx);
      if (lo > hi) std::swap(lo, hi);
      if (regs.ax == 7) {
        driver.x1 = lo;
        driver.x2 = hi;
      } else {
        driver.y1 = lo;
        driver.y2 = hi;
      }
      Confine();
      break;
    }
    default:
      break;
  }
}

void HostMove(int x, int y) {
  Driver& driver = CurrentMachine().mouse;
  if (!driver.installed) return;
  driver.x = x;
  driver.y = y;
  Confine();
}

void HostButton(int button, bool down) {
  Driver& driver = CurrentMachine().mouse;
  if (!driver.installed || button < 0 || button > 2) return;
  uint8_t bit = static_cast<uint8_t>(1 << button);
  if (down) {
    driver.buttons |= bit;
  } else if (driver.buttons & bit) {
    driver.buttons &= static_cast<uint8_t>(~bit);
    if (driver.releases[button] < 0xFFFF) ++driver.releases[button];
    driver.releaseX[button] = driver.x;
    driver.releaseY[button] = driver.y;
  }
}

bool Installed() { return CurrentMachine().mouse.installed; }
bool DriverActive() { return CurrentMachine().mouse.active; }
bool PointerVisible() {
  return CurrentMachine().mouse.active && CurrentMachine().mouse.counter == 0;
}
int X() { return CurrentMachine().mouse.x; }
int Y() { return CurrentMachine().mouse.y; }
void Range(int& x1, int& y1, int& x2, int& y2) {
  Driver& driver = CurrentMachine().mouse;
  x1 = driver.x1;
  y1 = driver.y1;
  x2 = driver.x2;
  y2 = driver.y2;
}

// Only a program that has reset the driver can read releases; before that
// they cannot hold the input script up.
bool ReleasesUnread() {
  Driver& driver = CurrentMachine().mouse;
  if (!driver.active) return false;
  return std::any_of(driver.releases.begin(), driver.releases.end(),
                     [](uint16_t n) { return n > 0; });
}

}  // namespace pc::mouse
