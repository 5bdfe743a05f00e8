// SPDX-License-Identifier: GPL-2.0-or-later
// The product information window: pages, paging, closing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/attach.h"
#include "platform/cp437.h"
#include "platform/graph.h"
#include "platform/host.h"
#include "platform/mouse_host.h"
#include "platform/trace.h"
#include "support/headless.h"
#include "support/pc.h"
#include "support/trace.h"
#include "toolkit/draw.h"
#include "toolkit/icons.h"
#include "toolkit/mouse.h"
#include "zechomat/app/info.h"
#include "zechomat/screen_test.h"

namespace g = pc::graph;

namespace {

using Text = screen_test::DrawnText;

const std::string kPage1 = "PROGRAMM ....... Z E C H O M A T";
const std::string kPage2 = "   DIESES PROGRAMM WURDE IHNEN";
const std::string kPage3 = "MOOSGRUND GETRÄNKEVERTRIEB GMBH";

class ProductInfo : public testing::Test {
 protected:
  void SetUp() override {
    host::Settings s;
    s.drives[2] = DISK_DIR;
    ASSERT_TRUE(testing_support::PowerOnInGraphics(s));
    StartToolkit();
    ASSERT_TRUE(LoadIcons("C:\\ZECHOMAT.ICN"));
    // A picture under the window: stripes that the restore must bring back.
    for (int y = 0; y < 480; ++y) {
      g::SetColor(y % 13 + 1);
      g::Line(0, y, 639, y);
    }
    MouseReset();
    MouseShow();
    dir_ = testing_support::TempDir("shell_info");
    testing_support::OpenTrace(dir_ + "/trace.jsonl");
  }
  void TearDown() override {
    pc::SetHost(nullptr);
    pc::trace::Close();
  }

  // Opens the window under `script`; it must have closed when the script ends.
  void Run(const std::string& script) {
    EXPECT_TRUE(screen_test::RunsToEnd(script + "wait 100\n", ShowProductInfo))
        << "the window did not close";
    pc::trace::Close();
    texts_ = screen_test::TracedTexts(dir_ + "/trace.jsonl");
  }

  // The first lines of the pages in the order they were drawn.
  std::vector<std::string> PagesShown() const {
    std::vector<std::string> out;
    for (const Text& t : texts_)
      if (t.x == 190 && t.y == 190) out.push_back(t.text);
    return out;
  }

  std::string dir_;
  std::vector<Text> texts_;
};

TEST_F(ProductInfo, PagingByKeysStopsAtBothEnds) {
  Run("key Down\nkey Down\nkey Down\nkey Up\nkey Up\nkey Up\nkey PgDn\nkey Enter\nkey Esc\n");
  EXPECT_EQ(PagesShown(), (std::vector<std::string>{kPage1, kPage2, kPage3, kPage2, kPage1}));
}

TEST_F(ProductInfo, PagingByIconsAndClicksElsewhere) {
  Run("click 220 285\nclick 235 300\nclick 205 270\nclick 165 270\n"
      "click 300 200\nclick 450 290\nclick 181 166\nclick 180 165\n");
  EXPECT_EQ(PagesShown(), (std::vector<std::string>{kPage1, kPage2, kPage3, kPage2}));
}

TEST_F(ProductInfo, PageContents) {
  Run("key Down\nkey Down\nshot " + dir_ + "/page3.png\nkey Up\nshot " + dir_ +
      "/page2.png\nkey Esc\n");
  auto has = [&](int x, int y, int colour, const std::string& text) {
    for (const Text& t : texts_)
      if (t.x == x && t.y == y && t.colour == colour && t.text == text) return true;
    return false;
  };
  EXPECT_TRUE(has(281, 151, 7, "PROGRAMM-INFO"));
  EXPECT_TRUE(has(190, 190, 14, kPage1));
  EXPECT_TRUE(has(190, 205, 14, "VERSION ........ "));
  EXPECT_TRUE(has(326, 205, 14, "1.01"));
  EXPECT_TRUE(has(190, 205, 7, "     ÜBERREICHT VON DER FIRMA"));
  EXPECT_TRUE(has(190, 190, 7, kPage3));
  int author = 0;
  for (const Text& t : texts_) {
    if (t.y < 190 || t.y > 235 || t.x != 190) continue;
    EXPECT_LE(t.text.size(), 35u) << t.text;  // fits the text field
    author +=
        t.text.rfind("PROGRAMM VON.... ", 0) == 0 || t.text.rfind("DESIGN,ICONS.... ", 0) == 0;
  }
  EXPECT_EQ(author, 2);
  // Page 2's big white lettering inside the black field.
  testing_support::Image page2;
  ASSERT_TRUE(testing_support::ReadPng(dir_ + "/page2.png", page2));
  int white = 0;
  for (int y = 225; y < 241; ++y)
    for (int x = 206; x < 446; ++x) white += page2.At(x, y) == 0xFFFFFF;
  EXPECT_GT(white, 100);
}

TEST_F(ProductInfo, ClosingRestoresAndRepaints) {
  std::vector<int> upper;
  for (int y = 140; y <= 225; ++y)
    for (int x = 145; x <= 490; ++x) upper.push_back(g::GetPixel(x, y));

  for (const char* close : {"key Esc\n", "rclick 300 200\n", "click 160 150\n"}) {
    SCOPED_TRACE(close);
    std::string state = dir_ + "/open.json";
    Run("state " + state + "\n" + close);
    EXPECT_EQ(testing_support::ReadJson(state)["mouse"]["range"],
              (std::vector<int>{150, 145, 490, 300}));

    std::vector<int> after;
    for (int y = 140; y <= 225; ++y)
      for (int x = 145; x <= 490; ++x) after.push_back(g::GetPixel(x, y));
    EXPECT_EQ(after, upper);
    for (int y = 226; y <= 320; ++y)
      for (int x = 150; x <= 485; ++x) ASSERT_EQ(g::GetPixel(x, y), 6) << x << "," << y;
    EXPECT_NE(g::GetPixel(486, 300), 6);
    EXPECT_NE(g::GetPixel(300, 321), 6);
    // The status field is empty and the main help bar is back.
    for (int x = 1; x < 499; x += 5) ASSERT_EQ(g::GetPixel(x, 470), 8);
    ASSERT_GE(texts_.size(), 3u);
    EXPECT_EQ(texts_.back().text, "CTRL-S SPEICHERN");
    EXPECT_EQ(texts_[0].text, "ESC-EXIT");
    int x1, y1, x2, y2;
    pc::mouse::Range(x1, y1, x2, y2);
    EXPECT_EQ((std::vector<int>{x1, y1, x2, y2}), (std::vector<int>{0, 0, 639, 479}));
    EXPECT_TRUE(pc::mouse::PointerVisible());
    testing_support::OpenTrace(dir_ + "/trace.jsonl");
  }
}

}  // namespace
