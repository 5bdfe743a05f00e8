// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <array>

#include "host/attach.h"
#include "platform/host.h"
#include "platform/mouse_host.h"

namespace {

namespace mouse = pc::mouse;

class MouseTest : public testing::Test {
 protected:
  void PowerOn(bool withMouse = true) {
    host::Settings s;
    s.clock = host::Options::Clock::kVirtual;
    s.mouse = withMouse;
    host::PowerOn(s);
  }
  void SetUp() override { PowerOn(); }

  static mouse::Regs Call(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    mouse::Regs r{ax, bx, cx, dx};
    mouse::Int33(r);
    return r;
  }
  static void Click(int button) {
    mouse::HostButton(button, true);
    mouse::HostButton(button, false);
  }
};

TEST_F(MouseTest, ResetCentresAndHidesThePointer) {
  mouse::HostMove(5, 5);
  mouse::Regs r = Call(0);
  EXPECT_EQ(r.ax, 0xFFFF);
  EXPECT_TRUE(mouse::DriverActive());
  EXPECT_FALSE(mouse::PointerVisible());
  r = Call(3);
  EXPECT_EQ(r.cx, 320);
  EXPECT_EQ(r.dx, 240);
  int x1, y1, x2, y2;
  mouse::Range(x1, y1, x2, y2);
  EXPECT_EQ((std::array{x1, y1, x2, y2}), (std::array{0, 0, 639, 479}));
}

TEST_F(MouseTest, CounterShowsOnlyWhenEveryHideIsMatched) {
  Call(0);
  Call(1);
  EXPECT_TRUE(mouse::PointerVisible());
  Call(1);  // does not rise above 0
  Call(2);
  EXPECT_FALSE(mouse::PointerVisible());
  Call(2);
  Call(1);
  EXPECT_FALSE(mouse::PointerVisible());
  Call(1);
  EXPECT_TRUE(mouse::PointerVisible());
}

TEST_F(MouseTest, ReleasesAreCountedUntilQueried) {
  Call(0);
  mouse::HostMove(100, 50);
  Click(0);
  mouse::HostMove(110, 60);
  Click(0);
  Click(1);
  mouse::HostButton(0, true);  // a press alone is no release
  EXPECT_TRUE(mouse::ReleasesUnread());

  mouse::Regs r = Call(6, 0);
  EXPECT_EQ(r.bx, 2);
  EXPECT_EQ(r.cx, 110);  // where the last release happened
  EXPECT_EQ(r.dx, 60);
  EXPECT_EQ(r.ax, 1);  // left still held
  EXPECT_EQ(Call(6, 0).bx, 0);
  EXPECT_TRUE(mouse::ReleasesUnread());  // the right one is still unread
  EXPECT_EQ(Call(6, 1).bx, 1);
  EXPECT_FALSE(mouse::ReleasesUnread());

  mouse::HostButton(1, true);
  EXPECT_EQ(Call(3).bx, 3);
}

TEST_F(MouseTest, RangeConfinesThePointerAtOnce) {
  Call(0);
  Call(7, 0, 200, 100);  // min above max: swapped
  Call(8, 0, 10, 20);
  mouse::Regs r = Call(3);
  EXPECT_EQ(r.cx, 200);
  EXPECT_EQ(r.dx, 20);
  mouse::HostMove(0, 479);
  r = Call(3);
  EXPECT_EQ(r.cx, 100);
  EXPECT_EQ(r.dx, 20);
  int x1, y1, x2, y2;
  mouse::Range(x1, y1, x2, y2);
  EXPECT_EQ((std::array{x1, y1, x2, y2}), (std::array{100, 10, 200, 20}));
}

TEST_F(MouseTest, ReleasesBeforeResetDoNotHoldTheProgramUp) {
  Click(0);
  EXPECT_FALSE(mouse::ReleasesUnread());
  Call(0);
  EXPECT_EQ(Call(6, 0).bx, 0);  // reset clears the counts
}

TEST_F(MouseTest, WithoutDriverNothingAnswers) {
  PowerOn(false);
  EXPECT_FALSE(mouse::Installed());
  EXPECT_EQ(Call(0).ax, 0);
  Click(0);
  mouse::HostMove(10, 10);
  EXPECT_FALSE(mouse::ReleasesUnread());
  mouse::Regs r = Call(3, 0xAAAA, 0xBBBB, 0xCCCC);
  EXPECT_EQ(r.bx, 0xAAAA);  // registers untouched
  EXPECT_EQ(r.cx, 0xBBBB);
  Call(1);
  EXPECT_FALSE(mouse::PointerVisible());
}

}  // namespace
