// SPDX-License-Identifier: GPL-2.0-or-later
// The controls the toolkit declares lie where its drawing puts them: a
// slider's arrow buttons at the ends DrawHSlider draws, a window's close box
// where DrawWindow frames it.
#include "toolkit/controls.h"

#include <gtest/gtest.h>

#include <ostream>

#include "platform/vga.h"
#include "support/pc.h"
#include "toolkit/draw.h"

namespace {

constexpr int kLight = 7, kDark = 0;

int At(int x, int y) { return pc::vga::GetPixel(x, y); }

struct SliderCase {
  Box track;
  int hitWidth;
  friend void PrintTo(const SliderCase& c, std::ostream* os) {
    *os << "(" << c.track.x1 << ", " << c.track.y1 << ")-(" << c.track.x2 << ", " << c.track.y2
        << "), clicked " << c.hitWidth << " wide";
  }
};

class SliderArrows : public testing::TestWithParam<SliderCase> {};

// The tracks and click widths of the person, drink and consumption dialogs,
// and one whose length is not a multiple of the divisor.
INSTANTIATE_TEST_SUITE_P(Tracks, SliderArrows,
                         testing::Values(SliderCase{{215, 240, 410, 270}, 25},
                                         SliderCase{{215, 260, 410, 290}, 20},
                                         SliderCase{{215, 240, 420, 270}, 25},
                                         SliderCase{{100, 300, 257, 315}, 12}));

TEST_P(SliderArrows, EndWhereTheSliderDrawsItsButtons) {
  ASSERT_TRUE(testing_support::PowerOnInGraphics());
  const Box& t = GetParam().track;
  DrawHSlider(50, 10, 6, t.x1, t.y1, t.x2, t.y2);
  const Control down = HSliderDownArrow(t, 10, GetParam().hitWidth, "weniger", "");
  const Control up = HSliderUpArrow(t, 10, GetParam().hitWidth, "mehr", "");
  const int y = (t.y1 + t.y2) / 2;

  // The left button ends at its light divider, the right one starts at its dark one.
  EXPECT_EQ(down.box.x1, t.x1);
  EXPECT_EQ(At(down.box.x2, y), kLight);
  EXPECT_NE(At(down.box.x2 - 1, y), kLight);
  EXPECT_EQ(At(up.box.x1, y), kDark);
  EXPECT_NE(At(up.box.x1 + 1, y), kDark);
  EXPECT_EQ(up.box.x2, t.x2);
  for (const Control* c : {&down, &up}) {
    EXPECT_EQ(c->box.y1, t.y1);
    EXPECT_EQ(c->box.y2, t.y2);
  }

  EXPECT_EQ(down.hit.x1, t.x1);
  EXPECT_EQ(down.hit.x2, t.x1 + GetParam().hitWidth);
  EXPECT_EQ(up.hit.x1, t.x2 - GetParam().hitWidth);
  EXPECT_EQ(up.hit.x2, t.x2);
}

TEST(CloseBox, IsTheBoxDrawWindowFramesAndKeepsItsOwnClickArea) {
  ASSERT_TRUE(testing_support::PowerOnInGraphics());
  for (const Box frame : {Box{165, 200, 470, 365}, Box{10, 75, 630, 430}}) {
    DrawWindow(7, 6, frame.x1, frame.y1, frame.x2, frame.y2, "T");
    const Box hit{frame.x1 - 5, frame.y1, frame.x1 + 25, frame.y1 + 20};
    const Control close = CloseBoxControl(frame, hit);
    const int y = (close.box.y1 + close.box.y2) / 2;
    EXPECT_EQ(At(close.box.x1, y), kLight);
    EXPECT_EQ(At(close.box.x2, y), kDark);
    EXPECT_EQ(At((close.box.x1 + close.box.x2) / 2, close.box.y1), kDark);
    EXPECT_EQ(At(close.box.x1 - 1, y), 8) << "the window's body left of the box";
    EXPECT_EQ(close.hit.x1, hit.x1);
    EXPECT_EQ(close.hit.y2, hit.y2);
  }
}

}  // namespace
