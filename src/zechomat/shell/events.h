// SPDX-License-Identifier: GPL-2.0-or-later
// The event reader every screen loops over, and Pause.
#pragma once

#include <cstdint>

enum EventCode : uint8_t {
  evNone = 0,
  evEnter = 1,
  evEscape = 2,
  evUp = 5,
  evDown = 6,
  evPageUp = 7,
  evPageDown = 8,
  evYes = 9,
  evNo = 10,
  evHome = 11,
  evEnd = 12,
  evPrint = 13,
  evCalculator = 14,
  evCalendar = 15,
  evEdit = 16,
  evIndex = 100,
  evClick = 201,
  evHold = 202,
  evSave = 254,
  evLoad = 255,
};

// The module's part of the program's memory: where the pointer rested at the
// last hover update, and what a hover update shows. The application sets
// ShowHoverHint at its start (the toolbar's hints); the event reader, below
// the application, knows no toolbar.
struct EventsState {
  int16_t LastHoverX = 0;
  int16_t LastHoverY = 0;
  void (*ShowHoverHint)() = nullptr;  // shows the hint of the place under the pointer, if any
};
EventsState& EventsModule();

uint8_t ReadEvent();
void Pause(int n);
