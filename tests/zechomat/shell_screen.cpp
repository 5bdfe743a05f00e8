// SPDX-License-Identifier: GPL-2.0-or-later
// The main screen, the date field and the display services of the start-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/services.h"
#include "host/attach.h"
#include "platform/graph.h"
#include "platform/host.h"
#include "platform/trace.h"
#include "platform/vga.h"
#include "support/headless.h"
#include "support/trace.h"
#include "toolkit/draw.h"
#include "toolkit/icons.h"
#include "zechomat/app/startup.h"
#include "zechomat/screen_test.h"
#include "zechomat/shell/status.h"

namespace g = pc::graph;

namespace {

using Text = screen_test::DrawnText;

class MainScreen : public testing::Test {
 protected:
  void SetUp() override {
    host::Settings s;
    s.clock = host::Options::Clock::kVirtual;
    s.drives[2] = DISK_DIR;
    s.year = 1996, s.month = 3, s.day = 5;
    host::PowerOn(s);
    StartToolkit();
    ASSERT_TRUE(LoadIcons("C:\\ZECHOMAT.ICN"));
    ASSERT_TRUE(InitGraphics());
    tracePath_ = testing_support::TempDir("shell_screen") + "/trace.jsonl";
    testing_support::OpenTrace(tracePath_);
  }
  void TearDown() override { pc::trace::Close(); }

  std::vector<Text> Texts() {
    pc::trace::Close();
    return screen_test::TracedTexts(tracePath_);
  }
  bool Drawn(const std::vector<Text>& texts, int x, int y, int colour, const std::string& text) {
    return std::find(texts.begin(), texts.end(), Text{x, y, colour, text}) != texts.end();
  }

  std::string tracePath_;
};

TEST_F(MainScreen, Layout) {
  DrawMainScreen();
  std::vector<Text> texts = Texts();

  // Title strip: close box, the bar in colour 6 from (36, 3) to (629, 17), the title.
  EXPECT_TRUE(Drawn(texts, 273, 6, 7, "Z E C H O M A T"));
  for (int x : {36, 100, 629})
    for (int y : {3, 17}) EXPECT_EQ(g::GetPixel(x, y), 6) << x << "," << y;
  EXPECT_EQ(g::GetPixel(630, 10), 0);  // right bevel of the bar
  EXPECT_EQ(g::GetPixel(35, 10), 7);   // left bevel of the bar
  EXPECT_EQ(g::GetPixel(36, 2), 0);
  EXPECT_EQ(g::GetPixel(100, 18), 7);
  EXPECT_EQ(g::GetPixel(5, 10), 7);  // close box
  EXPECT_EQ(g::GetPixel(30, 10), 0);
  EXPECT_EQ(g::GetPixel(0, 0), 0);  // the strip's outer edges
  EXPECT_EQ(g::GetPixel(100, 0), 7);
  EXPECT_EQ(g::GetPixel(100, 20), 0);
  EXPECT_EQ(g::GetPixel(639, 10), 8);  // the right edge at x = 640 lies off the screen

  // Desktop from y = 21 down to the help bar.
  for (int y : {21, 100, 444})
    for (int x : {0, 300, 639}) EXPECT_EQ(g::GetPixel(x, y), 6) << x << "," << y;

  // Seven framed icons at y = 30: raised frames of 32 x 32.
  for (int x : {10, 45, 80, 130, 165, 200, 235}) {
    EXPECT_EQ(g::GetPixel(x + 15, 30), 7) << x;
    EXPECT_EQ(g::GetPixel(x + 31, 45), 7) << x;
    EXPECT_EQ(g::GetPixel(x, 45), 0) << x;
    EXPECT_EQ(g::GetPixel(x + 15, 61), 0) << x;
    EXPECT_EQ(g::GetPixel(x + 15, 62), 6) << x;
    EXPECT_EQ(g::GetPixel(x - 1, 45), 6) << x;
  }
  EXPECT_EQ(g::GetPixel(115, 45), 6);  // the gap between SAVE and INFO

  // Help-bar strip, raised; logo panel, sunken, with black text over a white shadow.
  EXPECT_EQ(g::GetPixel(300, 445), 7);
  EXPECT_EQ(g::GetPixel(300, 459), 0);
  EXPECT_EQ(g::GetPixel(300, 452), 8);
  EXPECT_EQ(g::GetPixel(500, 30), 0);
  EXPECT_EQ(g::GetPixel(360, 45), 7);
  EXPECT_EQ(g::GetPixel(620, 45), 0);
  EXPECT_EQ(g::GetPixel(500, 60), 7);
  int black = 0, white = 0, other = 0;
  for (int y = 31; y < 60; ++y)
    for (int x = 361; x < 620; ++x) {
      int c = g::GetPixel(x, y);
      black += c == 0, white += c == 15, other += c != 0 && c != 15 && c != 8;
    }
  EXPECT_GT(black, 200);
  EXPECT_GT(white, 50);
  EXPECT_EQ(other, 0);
  // The first letter, "M" at scale 2: its shadow one pixel right and down.
  EXPECT_EQ(g::GetPixel(376, 37), 0);
  EXPECT_EQ(g::GetPixel(377, 38), 15);
  // Nothing below the desktop yet: the status and date fields come later.
  EXPECT_EQ(g::GetPixel(100, 470), 6);
  EXPECT_EQ(g::GetPixel(300, 475), 0);
}

TEST_F(MainScreen, DateStatusAndName) {
  ShowDate();
  ShowStatus("");
  DrawPanel(0, 0, 8, 508, 0, 639, 20, "NONAME");
  std::vector<Text> texts = Texts();
  // "DATUM 05.03.1996" centred in (500, 460)-(639, 479).
  EXPECT_TRUE(Drawn(texts, 569 - 64, 466, 0, "DATUM 05.03.1996"));
  EXPECT_TRUE(Drawn(texts, 569 - 64 + 1, 465, 7, "DATUM 05.03.1996"));
  EXPECT_TRUE(Drawn(texts, 573 - 24, 7, 0, "NONAME"));
  EXPECT_EQ(g::GetPixel(500, 470), 0);
  EXPECT_EQ(g::GetPixel(499, 470), 7);
  for (int x = 1; x < 499; x += 3) ASSERT_EQ(g::GetPixel(x, 470), 8) << x;
}

TEST_F(MainScreen, DisplayOffAndOnKeepThePicture) {
  DrawMainScreen();
  ScreenOff();
  EXPECT_FALSE(pc::vga::DisplayOn());
  EXPECT_EQ(g::GetPixel(100, 10), 6);
  ScreenOn();
  EXPECT_TRUE(pc::vga::DisplayOn());
  EXPECT_EQ(g::GetPixel(100, 10), 6);
}

TEST(InitGraphics, FailsInTextModeWithoutVga) {
  host::Settings s;
  s.clock = host::Options::Clock::kVirtual;
  s.graphics = false;
  host::PowerOn(s);
  EXPECT_FALSE(InitGraphics());
  EXPECT_EQ(pc::vga::Mode(), 0x03);
  EXPECT_EQ(g::GraphResult(), g::grOk);  // read and reset by InitGraphics
}

}  // namespace
