// SPDX-License-Identifier: GPL-2.0-or-later
// The presenting and waiting policy on a clock of the test's.
#include "host/pacing.h"

#include <gtest/gtest.h>

namespace {

using host::Pacing;

Pacing::Look Quiet() { return {false, 7, 3, {true, false, 10, 20}}; }

// Polls that find nothing new until the program counts as waiting.
void WaitOut(Pacing& p) {
  for (int i = 0; i <= Pacing::kQuietPolls; ++i) p.Poll(Quiet());
}

TEST(Pacing, TheProgramWaitsAfterARunOfQuietPollsThatAnythingNewBreaks) {
  struct Case {
    const char* what;
    Pacing::Look look;
  };
  Pacing::Look input = Quiet(), drawing = Quiet(), printing = Quiet(), moved = Quiet();
  input.input = true;
  drawing.screenChanges++;
  printing.printerWrites++;
  moved.pointer.x++;
  for (const Case& c : {Case{"input", input}, Case{"drawing", drawing},
                        Case{"printing", printing}, Case{"pointer", moved}}) {
    Pacing p;
    p.Poll(Quiet());
    for (int i = 1; i < Pacing::kQuietPolls; ++i) EXPECT_FALSE(p.Poll(Quiet())) << c.what << i;
    EXPECT_TRUE(p.Poll(Quiet())) << c.what;
    EXPECT_FALSE(p.Poll(c.look)) << c.what;
    EXPECT_FALSE(p.Poll(c.look.input ? Quiet() : c.look)) << c.what;
  }
  Pacing delayed;
  WaitOut(delayed);
  delayed.Restart();
  EXPECT_FALSE(delayed.Waits());
}

TEST(Pacing, ABusyProgramShowsAChangeOnlyOnceItHasWaitedARefresh) {
  Pacing p;
  p.Observe(100, true, false);
  EXPECT_FALSE(p.PresentDue(105, true));
  EXPECT_TRUE(p.PresentDue(105, false));  // the program waits or delays: at once
  EXPECT_TRUE(p.PresentDue(110, true));
  p.Presented(110);
  p.Settled();
  EXPECT_FALSE(p.PresentDue(200, false));  // nothing waits
  EXPECT_EQ(p.FrameDue(200), host::kNever);
  // At most one frame a refresh.
  p.Observe(112, true, false);
  EXPECT_FALSE(p.PresentDue(115, false));
  EXPECT_EQ(p.FrameDue(115), 120u);
  EXPECT_TRUE(p.PresentDue(120, false));
}

TEST(Pacing, APointerJustHiddenHoldsTheFrameUntilTheDrawingIsDoneOrTheProgramWaits) {
  Pacing p;
  p.Observe(1000, true, true);  // hidden for a drawing at 1000
  EXPECT_FALSE(p.PresentDue(1050, false));
  EXPECT_EQ(p.FrameDue(1050), 1000u + Pacing::kHiddenSettleMs);
  EXPECT_TRUE(p.PresentDue(1000 + Pacing::kHiddenSettleMs, false));  // hidden for the user
  // Shown again: the frame may go.
  p.Observe(1060, true, false);
  EXPECT_TRUE(p.PresentDue(1060, false));
  // Hidden, but the program waits for the user: the frame goes.
  Pacing waiting;
  WaitOut(waiting);
  waiting.Observe(2000, true, true);
  EXPECT_TRUE(waiting.PresentDue(2001, false));
}

TEST(Pacing, TheNextBlinkIsAtTheNextHalfPeriod) {
  uint64_t half = pc::vga::kBlinkHalfPeriodMs;
  EXPECT_EQ(host::NextBlink(0), half);
  EXPECT_EQ(host::NextBlink(half - 1), half);
  EXPECT_EQ(host::NextBlink(half), 2 * half);
}

}  // namespace
