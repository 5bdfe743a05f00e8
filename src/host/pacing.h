// SPDX-License-Identifier: GPL-2.0-or-later
// When a host shows a frame and when it may sleep: one policy for every host
// that shows the PC to a person (the window, the web page, the terminal).
//
// A PC shows its video memory all the time and hides the pointer only for
// the microseconds of a drawing; a host shows a frame until the next one.
// So a frame is presented only when the program waits (its polls keep
// finding nothing new, or it delays), or when a change has waited a whole
// refresh, and never while the pointer has just been hidden for a drawing
// the program is about to finish.
//
// The policy keeps no clock of its own: every call is given the host's time
// in milliseconds, so that it can be tested on a clock of the test's.
#pragma once

#include <cstdint>

#include "host/picture.h"

namespace host {

inline constexpr uint64_t kNever = UINT64_MAX;

class Pacing {
 public:
  // At most one present per refresh of a 60..100 Hz monitor; a change held
  // back by this is shown when the interval ends.
  static constexpr uint64_t kPresentIntervalMs = 10;
  // Polls in a row that find no input, no change on the screen and no
  // printing: the program waits for the user. More than one pass of any
  // event loop, fewer than a hide/show bracket around a drawing would ever
  // need to finish.
  static constexpr int kQuietPolls = 64;
  // A pointer hidden this long is hidden for the user too, not for a drawing.
  static constexpr uint64_t kHiddenSettleMs = 100;

  // What the host sees of the PC at a poll.
  struct Look {
    bool input = false;  // the host delivered input since the last poll
    uint64_t screenChanges = 0;
    uint64_t printerWrites = 0;
    Pointer pointer;
  };

  // A poll of the program's; true when the program waits for the user. Quiet
  // means nothing new: no input, no drawing, no printing, no pointer move.
  // Whether a key or a release is still unread does not count: a release of
  // a button the program never asks about stays unread for good, and a
  // program that leaves keys unread is not reading them.
  bool Poll(const Look& look);
  // The program delayed, or input arrived while the host slept: a new quiet
  // run starts.
  void Restart() { quietPolls_ = 0; }
  bool Waits() const { return quietPolls_ >= kQuietPolls; }

  // Notes what waits to be shown: `pending` when the picture differs from
  // the one presented; `pointerHidden` when the driver hides its pointer.
  void Observe(uint64_t now, bool pending, bool pointerHidden);
  // Whether a frame is to be shown now: something waits, the last present
  // was a refresh ago, and the pointer was not hidden a moment ago (unless
  // the program waits). `busy`: only a change that has waited a whole
  // refresh is shown.
  bool PresentDue(uint64_t now, bool busy) const;
  void Presented(uint64_t now);
  // Nothing waits any more (a present showed it, or it came to nothing).
  void Settled() { pendingSince_ = kNever; }
  bool Pending() const { return pendingSince_ != kNever; }

  // When a held-back frame is due; kNever: none waits.
  uint64_t FrameDue(uint64_t now) const;

 private:
  int quietPolls_ = 0;
  Look last_;
  bool presented_ = false;
  uint64_t lastPresent_ = 0;
  uint64_t pendingSince_ = kNever;
  uint64_t hiddenSince_ = kNever;

  bool PointerJustHidden(uint64_t now) const;
};

// The next moment a picture with blinking characters or cursor changes.
uint64_t NextBlink(uint64_t now);
// Whether blinking characters and the cursor show at `now` (always, once
// the user asked for them steady). The PC's memory knows nothing of it.
bool BlinkShown(uint64_t now);
void SetSteadyBlink(bool steady);
bool SteadyBlink();

}  // namespace host
