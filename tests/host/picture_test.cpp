// SPDX-License-Identifier: GPL-2.0-or-later
// What a window redraws: only what changed since the last picture taken,
// the pointer drawn over the PC's screen, blinking only where it shows.
#include "host/picture.h"

#include <gtest/gtest.h>

#include <vector>

#include "host/attach.h"
#include "host/presenter.h"
#include "platform/host.h"
#include "platform/memory.h"
#include "platform/mouse_host.h"
#include "platform/vga.h"
#include "support/pc.h"

namespace {

namespace vga = pc::vga;
using host::Rect;

void Mouse(uint16_t function) {
  pc::mouse::Regs r;
  r.ax = function;
  pc::mouse::Int33(r);
}

// Whether every rectangle lies inside one of `allowed`.
bool Within(const std::vector<Rect>& rects, const std::vector<Rect>& allowed) {
  for (const Rect& r : rects) {
    bool inside = false;
    for (const Rect& a : allowed)
      inside =
          inside || (r.x >= a.x && r.y >= a.y && r.x + r.w <= a.x + a.w && r.y + r.h <= a.y + a.h);
    if (!inside) return false;
  }
  return true;
}

class PictureTest : public testing::Test {
 protected:
  void SetUp() override {
    pc::SetHost(&clock_);
    host::PowerOn(host::Settings{});
  }
  void TearDown() override { pc::SetHost(nullptr); }

  // Graphics mode with the pointer shown at (x, y).
  void Graphics(int x, int y) {
    vga::SetMode(0x12);
    Mouse(0);
    Mouse(1);
    pc::mouse::HostMove(x, y);
  }

  testing_support::ClockHost clock_;
  host::Picture picture_;
};

TEST_F(PictureTest, FirstAllThenOnlyWhatChanged) {
  Graphics(100, 100);
  auto first = picture_.Take(true, host::CurrentPointer(), false);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0], (Rect{0, 0, 640, 480}));
  EXPECT_TRUE(picture_.Take(true, host::CurrentPointer(), false).empty());

  // A drawing that writes what is already there changes nothing to show.
  vga::SetPixel(5, 5, 0);
  EXPECT_TRUE(picture_.Take(true, host::CurrentPointer(), false).empty());

  vga::SetPixel(300, 20, 14);
  vga::SetPixel(310, 22, 14);
  auto drawn = picture_.Take(true, host::CurrentPointer(), false);
  ASSERT_EQ(drawn.size(), 2u);  // rows 20 and 22, each from its own change
  EXPECT_EQ(drawn[0], (Rect{300, 20, 1, 1}));
  EXPECT_EQ(drawn[1], (Rect{310, 22, 1, 1}));
  EXPECT_EQ(picture_.Shown().pixels[20 * 640 + 300], 0xFFFF55u);

  // `all` gives the whole picture again (an exposed or resized window).
  auto all = picture_.Take(true, host::CurrentPointer(), true);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0], (Rect{0, 0, 640, 480}));
}

TEST_F(PictureTest, AColourChangeOrBlankingRedrawsWhatItChanged) {
  Graphics(600, 400);
  vga::SetPixel(300, 20, 14);
  picture_.Take(true, host::CurrentPointer(), false);
  const vga::Frame& shown = picture_.Shown();
  ASSERT_EQ(shown.pixels[20 * 640 + 300], 0xFFFF55u);

  // Yellow (palette 14 shows DAC register 3Eh) turned blue: no plane changed.
  vga::SetDac(0x3E, {0, 0, 63});
  auto recoloured = picture_.Take(true, host::CurrentPointer(), false);
  EXPECT_TRUE(Within({Rect{300, 20, 1, 1}}, recoloured));
  EXPECT_EQ(shown.pixels[20 * 640 + 300], 0x0000FFu);

  auto blank = [](uint8_t index) {
    pc::PortIn(0x3DA);
    pc::PortOut(0x3C0, index);
  };
  blank(0x00);
  picture_.Take(true, host::CurrentPointer(), false);
  EXPECT_EQ(shown.pixels[20 * 640 + 300], 0x000000u) << "blanked";
  blank(0x20);
  auto again = picture_.Take(true, host::CurrentPointer(), false);
  EXPECT_TRUE(Within({Rect{300, 20, 1, 1}}, again));
  EXPECT_EQ(shown.pixels[20 * 640 + 300], 0x0000FFu) << "shown again";
}

TEST_F(PictureTest, PointerMotionRedrawsItsOldAndNewBoxOnly) {
  Graphics(100, 100);
  picture_.Take(true, host::CurrentPointer(), false);
  vga::Frame screen;
  vga::Render(screen, true);
  const vga::Frame& shown = picture_.Shown();
  EXPECT_EQ(shown.pixels[100 * 640 + 100], 0x000000u);  // the arrow's tip, black
  EXPECT_EQ(shown.pixels[102 * 640 + 101], 0xFFFFFFu);  // its white inside

  struct Case {
    int x, y;
  };
  // Near, far, and against the right and bottom edges, where the arrow is cut.
  for (Case c : {Case{104, 103}, Case{400, 300}, Case{635, 470}, Case{20, 20}}) {
    Rect before{pc::mouse::X(), pc::mouse::Y(), 11, 19};
    pc::mouse::HostMove(c.x, c.y);
    auto rects = picture_.Take(true, host::CurrentPointer(), false);
    EXPECT_TRUE(Within(rects, {before, Rect{c.x, c.y, 11, 19}})) << c.x << "," << c.y;
    EXPECT_FALSE(rects.empty());
    // The old place shows the screen again, the new one the arrow.
    EXPECT_EQ(shown.pixels[before.y * 640 + before.x + 2],
              screen.pixels[before.y * 640 + before.x + 2]);
    EXPECT_EQ(shown.pixels[c.y * 640 + c.x], 0x000000u);
  }

  // Hidden: its box shows the screen; nothing else is redrawn.
  Rect last{20, 20, 11, 19};
  Mouse(2);
  auto hidden = picture_.Take(true, host::CurrentPointer(), false);
  EXPECT_TRUE(Within(hidden, {last}));
  EXPECT_EQ(shown.pixels, screen.pixels);
}

TEST_F(PictureTest, ADrawingUnderThePointerKeepsThePointerOverIt) {
  Graphics(200, 200);
  picture_.Take(true, host::CurrentPointer(), false);
  for (int y = 195; y < 230; ++y)
    for (int x = 195; x < 230; ++x) vga::SetPixel(x, y, 4);
  picture_.Take(true, host::CurrentPointer(), false);
  const vga::Frame& shown = picture_.Shown();
  EXPECT_EQ(shown.pixels[200 * 640 + 200], 0x000000u);
  EXPECT_EQ(shown.pixels[205 * 640 + 202], 0xFFFFFFu);
  EXPECT_EQ(shown.pixels[225 * 640 + 225], 0xAA0000u);  // red beside the arrow
}

TEST_F(PictureTest, TextBlinksOnlyWhereSomethingBlinks) {
  // Power-on text mode: blank screen, the cursor at the top left.
  picture_.Take(true, host::CurrentPointer(), false);
  ASSERT_TRUE(picture_.Blinks());
  auto cursor = picture_.Take(false, host::CurrentPointer(), false);
  EXPECT_TRUE(Within(cursor, {Rect{0, 0, 9, 16}}));
  EXPECT_FALSE(cursor.empty());

  // Cursor off, nothing blinking: a phase change shows nothing new.
  vga::SetCursorShape(0x20, 0x00);
  pc::Poke(pc::kTextSegment, 2 * (3 * 80 + 10), 'A');
  pc::Poke(pc::kTextSegment, 2 * (3 * 80 + 10) + 1, 0x1F);
  picture_.Take(true, host::CurrentPointer(), false);
  EXPECT_FALSE(picture_.Blinks());
  EXPECT_TRUE(picture_.Take(false, host::CurrentPointer(), false).empty());
  EXPECT_TRUE(picture_.Take(true, host::CurrentPointer(), false).empty());

  // A blinking attribute on a blank cell shows no change either; on a
  // character only its cell is redrawn.
  pc::Poke(pc::kTextSegment, 2 * (5 * 80 + 2) + 1, 0x9F);
  picture_.Take(true, host::CurrentPointer(), false);
  EXPECT_FALSE(picture_.Blinks());
  pc::Poke(pc::kTextSegment, 2 * (7 * 80 + 40), 'B');
  pc::Poke(pc::kTextSegment, 2 * (7 * 80 + 40) + 1, 0x9F);
  picture_.Take(true, host::CurrentPointer(), false);
  EXPECT_TRUE(picture_.Blinks());
  auto blink = picture_.Take(false, host::CurrentPointer(), false);
  EXPECT_FALSE(blink.empty());
  EXPECT_TRUE(Within(blink, {Rect{40 * 9, 7 * 16, 9, 16}}));
}

// RETROPC_BLINK=off: the blinking character and the cursor stay as in their
// shown phase, no blink is due, and the PC's memory is as it was.
TEST(SteadyBlinkTest, ThePresenterShowsTheShownPhaseAndWaitsForNoBlink) {
  testing_support::ClockHost clock;
  pc::SetHost(&clock);
  host::PowerOn(host::Settings{});
  pc::Poke(pc::kTextSegment, 2 * (7 * 80 + 40), 'B');
  pc::Poke(pc::kTextSegment, 2 * (7 * 80 + 40) + 1, 0x9F);
  const uint64_t offPhase = vga::kBlinkHalfPeriodMs + 1;
  for (bool steady : {false, true}) {
    host::SetSteadyBlink(steady);
    host::Presenter presenter;
    std::vector<host::Rect> shown;
    auto show = [&](const vga::Frame&, const std::vector<Rect>& rects, bool) { shown = rects; };
    presenter.PresentLast(0, show);
    EXPECT_EQ(presenter.NextDeadline(0, 100000) <= vga::kBlinkHalfPeriodMs, !steady);
    shown.clear();
    presenter.PresentLast(offPhase, show);
    EXPECT_EQ(shown.empty(), steady) << "steady " << steady;
    EXPECT_EQ(presenter.picture().LastPhase(), steady || vga::BlinkOn(offPhase));
  }
  host::SetSteadyBlink(false);
  EXPECT_EQ(pc::Peek(pc::kTextSegment, 2 * (7 * 80 + 40) + 1), 0x9F);
  pc::SetHost(nullptr);
}

}  // namespace
