// SPDX-License-Identifier: GPL-2.0-or-later
// The lexicon viewer: moving within an article, links, the way back, closing.
#include <gtest/gtest.h>

#include <string>

#include "zechomat/lexicon_test.h"

using lexicon_test::Lexicon;

namespace {

// 310 lines: the index (1-19) links from its lines 2, 3 and 4 to 20, 100 and 300;
// 20-29 has 10 lines, 100-139 has 40 and links from its first line back to 20;
// line 20 links to 100.
const std::string kLexicon = Lexicon(
    {{19, {{1, 20}, {2, 100}, {3, 300}}}, {10, {{0, 100}}}, {70}, {40, {{0, 20}}}, {160}, {11}});

// Clicks on the text row r (0..15) of the viewer.
std::string Row(int r) { return "click 100 " + std::to_string(152 + 16 * r) + "\n"; }

const std::string kTo20 = Row(1), kTo100 = Row(2), kTo300 = Row(3);

std::string Repeat(const std::string& step, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += step;
  return s;
}

class LexiconViewer : public lexicon_test::LexiconTest {
 protected:
  void SetUp() override {
    LexiconTest::SetUp();
    WriteLexicon(kLexicon);
  }
};

struct Move {
  const char* name;
  std::string script;
  int top;
};

class Moves : public LexiconViewer, public testing::WithParamInterface<Move> {};

TEST_P(Moves, LeaveTheTopLineWithinTheArticle) {
  View(GetParam().script + "key Esc\n");
  EXPECT_EQ(Top(), GetParam().top);
}

INSTANTIATE_TEST_SUITE_P(
    Lexicon, Moves,
    testing::Values(
        // 10 lines at 20: nothing moves.
        Move{"ShortDown", kTo20 + "key Down\n", 20}, Move{"ShortUp", kTo20 + "key Up\n", 20},
        Move{"ShortPageDown", kTo20 + "key PgDn\n", 20}, Move{"ShortEnd", kTo20 + "key End\n", 20},
        // 40 lines at 100: tops 100 to 125.
        Move{"LineDown", kTo100 + "key Down\nkey Down\n", 102},
        Move{"LinesStopAtTheEnd", kTo100 + Repeat("key Down\n", 30), 125},
        Move{"LineUpStopsAtTheStart", kTo100 + "key Down\nkey Up\nkey Up\n", 100},
        Move{"PageDown", kTo100 + "key PgDn\n", 115},
        Move{"PageDownTwice", kTo100 + "key PgDn\nkey PgDn\n", 125},
        Move{"End", kTo100 + "key End\n", 125},
        Move{"PageUpFromTheEnd", kTo100 + "key End\nkey PgUp\n", 110},
        Move{"PageUpTwice", kTo100 + "key End\nkey PgUp\nkey PgUp\n", 100},
        Move{"Home", kTo100 + "key End\nkey Home\n", 100},
        // The same by the buttons and the scroll bar.
        Move{"PageDownButton", kTo100 + "click 520 120\n", 115},
        Move{"LineDownButton", kTo100 + "click 485 120\n", 101},
        Move{"EndButton", kTo100 + "click 555 120\nclick 410 120\n", 110},
        Move{"StartButton", kTo100 + "key End\nclick 375 120\nclick 445 120\n", 100},
        // A link near the end shows the last full window.
        Move{"LinkToTheLastWindow", kTo300, 295},
        // Plain lines and the rows below the text do nothing.
        Move{"PlainLine", Row(0) + "click 100 405\n", 1}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(LexiconViewer, HoldingTheScrollArrowScrollsTheArticle) {
  View(kTo100 + "move 600 400\npress left\nwait 20\nrelease left\nkey Esc\n");
  EXPECT_GT(Top(), 100);
  EXPECT_LE(Top(), 125);
}

TEST_F(LexiconViewer, BackRestoresTheExactPositionLeft) {
  View(kTo100 + "key Down\nkey Down\nkey F10\n" + "click 280 120\nkey Esc\n");
  EXPECT_EQ(LexiconModule().HistoryLevel, 2);
  EXPECT_EQ(Top(), 102);
  View(kTo20 + "click 280 120\nclick 280 120\nkey Esc\n");  // a second back at level 1 does nothing
  EXPECT_EQ(LexiconModule().HistoryLevel, 1);
  EXPECT_EQ(Top(), 1);
}

TEST_F(LexiconViewer, FiftyOneLinksKeepTheLastFifty) {
  // The first link goes to 100, then 50 more alternate between 20 and 100.
  View(kTo100 + Repeat(Row(0), 50) + "key Esc\n");
  EXPECT_EQ(LexiconModule().HistoryLevel, 50);
  EXPECT_EQ(Top(), 100);
  View(kTo100 + Repeat(Row(0), 50) + Repeat("click 280 120\n", 49) + "key Esc\n");
  EXPECT_EQ(LexiconModule().HistoryLevel, 1);
  EXPECT_EQ(Top(), 20);  // where the second link went
}

TEST_F(LexiconViewer, EveryWayOfClosing) {
  for (const char* close : {"key Esc", "rclick 300 300", "click 20 85", "click 45 120"}) {
    View(kTo20 + close + "\n");
    EXPECT_EQ(Top(), 20) << close;
  }
}

TEST_F(LexiconViewer, LinesAreWrittenWithTheirColours) {
  View("key Esc\n");
  std::vector<std::pair<int, int>> rows;  // (row, attribute)
  for (const auto& l : Trace())
    if (l["op"] == "bios-text") {
      rows.emplace_back(l["row"], l["attr"]);
      EXPECT_EQ(l["col"], 5);
      EXPECT_EQ(std::string(l["text"]).size(), 67u);
    }
  ASSERT_EQ(rows.size(), 16u);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(rows[i].first, 9 + i);
    EXPECT_EQ(rows[i].second, i >= 1 && i <= 3 ? 0x0E : 0x08) << i;
  }
}

}  // namespace

namespace {

// A damaged file: starts and lengths pointing outside the list, a link far
// beyond its end, control characters in the text. Every move stays on the list.
TEST_F(LexiconViewer, ADamagedFileNeverLeavesTheList) {
  using lexicon_test::Record;
  WriteLexicon(Record("\r\n\a\bLINK", 0, 65535, 60000) + Record("X", 0, 65535, 1) +
               Record("Y", 200, 0, 0) + Record("Z", 3, 65535, 0) + "PARTIAL");
  View("key End\nkey PgDn\nkey Home\nkey PgUp\nkey Up\n" + Row(0) + "key Down\nkey Down\n" +
       Row(1) + "key PgDn\nclick 280 120\nkey F10\nkey Esc\n");
  EXPECT_GE(Top(), 1);
  EXPECT_LE(Top(), LexiconModule().LexiconCount);
  EXPECT_EQ(LexiconModule().LexiconCount, 4);
}

}  // namespace
