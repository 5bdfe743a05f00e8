// SPDX-License-Identifier: GPL-2.0-or-later
#include "zechomat/shell/events.h"

#include <cmath>

#include "common/keys.h"
#include "platform/crt.h"
#include "platform/pc.h"
#include "toolkit/mouse.h"
#include "zechomat/shell/status.h"

EventsState& EventsModule() { return pc::ProgramMemory<EventsState>(); }

namespace {

uint8_t CharacterEvent(unsigned char c) {
  switch (c) {
    case kcEnter:
      return evEnter;
    case kcEscape:
      return evEscape;
    case 'J':
    case 'j':
      return evYes;
    case 'N':
    case 'n':
      return evNo;
    case kcCtrlD:
      return evPrint;
    case kcCtrlR:
      return evCalculator;
    case kcCtrlK:
      return evCalendar;
    case kcCtrlE:
      return evEdit;
    case kcCtrlS:
      return evSave;
    case kcCtrlL:
      return evLoad;
    default:
      return evNone;
  }
}

uint8_t ExtendedEvent(unsigned char scan) {
  switch (scan) {
    case scUp:
      return evUp;
    case scDown:
      return evDown;
    case scPageUp:
      return evPageUp;
    case scPageDown:
      return evPageDown;
    case scHome:
      return evHome;
    case scEnd:
      return evEnd;
    case scF10:
      return evIndex;
    default:
      return evNone;
  }
}

// The left edge of the 12-pixel grid cell that holds coordinate v.
int Cell(int v) { return static_cast<int>(std::trunc(v / 12.0)) * 12; }

}  // namespace

uint8_t ReadEvent() {
  auto& MousePresent = MouseModule().MousePresent;
  auto& LastHoverX = EventsModule().LastHoverX;
  auto& LastHoverY = EventsModule().LastHoverY;
  uint8_t code = evNone;
  while (true) {
    if (pc::crt::KeyPressed()) {
      auto c = static_cast<unsigned char>(pc::crt::ReadKey());
      code = c == 0 ? ExtendedEvent(static_cast<unsigned char>(pc::crt::ReadKey()))
                    : CharacterEvent(c);
      // At most one key per call: whatever was typed ahead is dropped.
      FlushKeyboard();
    }
    if (MousePresent) {
      if (MouseReleases(0) > 0) code = evClick;
      if (MouseReleases(1) > 0) code = evEscape;
      if (MouseButtons() == 1) code = evHold;
    }
    if (code != evNone) return code;
    if (!MousePresent) continue;

    if (Cell(LastHoverX) == Cell(MouseX()) && Cell(LastHoverY) == Cell(MouseY())) continue;
    MouseHide();
    if (EventsModule().ShowHoverHint) EventsModule().ShowHoverHint();
    LastHoverX = static_cast<int16_t>(MouseX());
    LastHoverY = static_cast<int16_t>(MouseY());
    MouseShow();
    Pause(5);
  }
}

void Pause(int n) {
  if (n > 0) pc::crt::Delay(static_cast<unsigned>(n));
}
