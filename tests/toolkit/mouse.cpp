// SPDX-License-Identifier: GPL-2.0-or-later
#include "toolkit/mouse.h"

#include <gtest/gtest.h>

#include "host/attach.h"
#include "platform/host.h"
#include "platform/mouse_host.h"

namespace {

void PowerOn(bool mouse) {
  host::Settings s;
  s.clock = host::Options::Clock::kVirtual;
  s.mouse = mouse;
  host::PowerOn(s);
}

void Click(int button) {
  pc::mouse::HostButton(button, true);
  pc::mouse::HostButton(button, false);
}

TEST(MouseServices, WithoutADriverNothingHappensAndNothingIsTouched) {
  PowerOn(false);
  MouseReset();
  EXPECT_FALSE(MouseModule().MousePresent);
  pc::mouse::HostMove(100, 100);
  pc::mouse::HostButton(0, true);
  pc::mouse::HostButton(1, true);
  Click(2);
  EXPECT_FALSE(MouseInRect(0, 0, 639, 479));
  EXPECT_FALSE(MouseInRect(0, 0, 65535, 65535));
  EXPECT_EQ(MouseButtons(), 0);
  EXPECT_EQ(MouseX(), 0);
  EXPECT_EQ(MouseY(), 0);
  EXPECT_EQ(MouseReleases(0), 0);
  MouseShow();
  EXPECT_FALSE(pc::mouse::PointerVisible());
  MouseSetRange(10, 10, 20, 20);
  MouseHide();
  EXPECT_FALSE(pc::mouse::DriverActive());
}

TEST(MouseServices, ResetFindsTheDriverAndCentresThePointerHidden) {
  PowerOn(true);
  MouseReset();
  EXPECT_TRUE(MouseModule().MousePresent);
  EXPECT_EQ(MouseX(), 320);
  EXPECT_EQ(MouseY(), 240);
  EXPECT_FALSE(pc::mouse::PointerVisible());
  MouseShow();
  EXPECT_TRUE(pc::mouse::PointerVisible());
  MouseHide();
  MouseHide();
  MouseShow();
  EXPECT_FALSE(pc::mouse::PointerVisible());  // one hide not yet matched
  MouseShow();
  EXPECT_TRUE(pc::mouse::PointerVisible());
}

TEST(MouseServices, InRectIncludesTheBorderAndComparesUnsigned) {
  PowerOn(true);
  MouseReset();
  pc::mouse::HostMove(100, 50);
  struct Case {
    int x1, y1, x2, y2;
    bool in;
  };
  const Case cases[] = {
      {100, 50, 200, 60, true}, {0, 0, 100, 50, true}, {101, 0, 200, 60, false},
      {0, 51, 200, 60, false},  {0, 0, 99, 60, false}, {0, 0, 200, 49, false},
      {-1, 0, 639, 479, false}, {0, 0, -1, -1, true},  {100, 50, 100, 50, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MouseInRect(c.x1, c.y1, c.x2, c.y2), c.in)
        << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2;
}

TEST(MouseServices, ReleasesAreCountedPerButtonAndOnlyOnce) {
  PowerOn(true);
  MouseReset();
  Click(0);
  Click(0);
  Click(1);
  EXPECT_EQ(MouseReleases(0), 2);
  EXPECT_EQ(MouseReleases(0), 0);
  EXPECT_EQ(MouseReleases(1), 1);
  EXPECT_EQ(MouseReleases(1), 0);
}

TEST(MouseServices, ButtonsHeld) {
  PowerOn(true);
  MouseReset();
  EXPECT_EQ(MouseButtons(), 0);
  pc::mouse::HostButton(0, true);
  EXPECT_EQ(MouseButtons(), 1);
  pc::mouse::HostButton(1, true);
  EXPECT_EQ(MouseButtons(), 3);
}

TEST(MouseServices, SetRangeConfinesThePointerAtOnce) {
  PowerOn(true);
  MouseReset();
  pc::mouse::HostMove(600, 5);
  MouseSetRange(165, 200, 470, 265);
  EXPECT_EQ(MouseX(), 470);
  EXPECT_EQ(MouseY(), 200);
  int x1, y1, x2, y2;
  pc::mouse::Range(x1, y1, x2, y2);
  EXPECT_EQ(x1, 165);
  EXPECT_EQ(y1, 200);
  EXPECT_EQ(x2, 470);
  EXPECT_EQ(y2, 265);
  pc::mouse::HostMove(0, 479);
  EXPECT_TRUE(MouseInRect(165, 265, 165, 265));
}

}  // namespace
