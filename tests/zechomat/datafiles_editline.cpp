// SPDX-License-Identifier: GPL-2.0-or-later
// The line editor driven by input scripts in-process.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/text.h"
#include "platform/cp437.h"
#include "platform/graph.h"
#include "platform/trace.h"
#include "support/pc.h"
#include "support/trace.h"
#include "zechomat/bac_paced.h"
#include "zechomat/datafiles/datafiles.h"
#include "zechomat/screen_test.h"

namespace g = pc::graph;

namespace {

constexpr int kX0 = 200, kY0 = 100;

class EditLineTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testing_support::PowerOnInGraphics());
    tracePath_ = testing_support::TempDir("datafiles_editline") + "/trace.jsonl";
    testing_support::OpenTrace(tracePath_);
  }
  void TearDown() override {
    pc::SetHost(nullptr);
    pc::trace::Close();
  }

  std::string Edit(const std::string& script, uint8_t mode, const std::string& initial,
                   uint8_t maxLen = 8) {
    std::string result = "(unset)";
    EXPECT_TRUE(screen_test::RunsToEnd(bac_test::Paced(script), [&] {
      g::MoveTo(kX0, kY0);
      EditLine(result, maxLen, mode, initial);
    })) << "the editor did not return";
    return result;
  }

  std::vector<screen_test::DrawnText> Texts() {
    pc::trace::Close();
    return screen_test::TracedTexts(tracePath_);
  }

  std::string tracePath_;
};

struct EditCase {
  const char* name;
  uint8_t mode;
  std::string initial, script, expected;
  uint8_t maxLen = 8;
};

class EditLineCases : public EditLineTest, public testing::WithParamInterface<EditCase> {};

TEST_P(EditLineCases, ReturnsTheEditedText) {
  const EditCase& c = GetParam();
  EXPECT_EQ(Edit(c.script, c.mode, c.initial, c.maxLen), c.expected);
}

const std::string kCancel = CancelMark;

INSTANTIATE_TEST_SUITE_P(
    DataFiles, EditLineCases,
    testing::Values(
        EditCase{"OverwriteFromTheStart", emFree, "NONAME", "type ab\nkey Enter\n", "ABNAME"},
        EditCase{"InsertStopsAtMaxLen", emFree, "NONAME", "key Ins\ntype abc\nkey Enter\n",
                 "ABNONAME"},
        EditCase{"UmlautsInUpperCase", emFree, "", "type brück\nkey ß\nkey Enter\n",
                 std::string("BRÜCKß"_cp.view())},
        EditCase{"CtrlKLowers", emFree, "", "type brücke\nkey Ctrl-K\nkey Enter\n",
                 std::string("brücke"_cp.view())},
        EditCase{"CtrlUReverses", emFree, "", "type brücke\nkey Ctrl-K\nkey Ctrl-U\nkey Enter\n",
                 std::string("ekcürb"_cp.view())},
        EditCase{"CtrlGRaises", emFree, "", "type ab\nkey Ctrl-K\nkey Ctrl-G\nkey Enter\n", "AB"},
        EditCase{"BackspaceJumpsToTheEnd", emFree, "ABCDEF",
                 "key Right\nkey Right\nkey Right\nkey Backspace\ntype x\nkey Enter\n", "ABDEFX"},
        EditCase{"BackspaceAtTheStart", emFree, "ABC", "key Backspace\ntype d\nkey Enter\n",
                 "ABCD"},
        EditCase{"EndStandsOnTheLast", emFree, "ABC", "key End\ntype z\nkey Enter\n", "ABZ"},
        EditCase{"FullFieldOverwritesTheLast", emFree, "ABCDEFGH", "key End\ntype xy\nkey Enter\n",
                 "ABCDEFGY"},
        EditCase{"HomeLeftRight", emFree, "ABCD",
                 "key End\nkey Home\nkey Right\nkey Right\nkey Left\ntype x\nkey Enter\n", "AXCD"},
        EditCase{"DelAtTheCursor", emFree, "ABC", "key Del\nkey Enter\n", "BC"},
        EditCase{"CtrlLClears", emFree, "NONAME", "key Ctrl-L\ntype x\nkey Enter\n", "X"},
        EditCase{"EscCancels", emFree, "NONAME", "type ab\nkey Esc\n", kCancel},
        EditCase{"IgnoredKeys", emFree, "", "type a/b{~\nkey Tab\nkey F1\nkey Enter\n", "AB"},
        EditCase{"EmptyMixed", emMixed, "", "key Enter\n", ""},
        EditCase{"EmptyInteger", emInteger, "", "key Enter\n", ""},
        EditCase{"EmptyDate", emDate, "", "key Enter\n", ""},
        EditCase{"IntegerTakesDigitsOnly", emInteger, "", "type a1-2.3 +\nkey Enter\n", "123"},
        EditCase{"DecimalCommaIsAPoint", emDecimal, "", "type 1,5x\nkey Enter\n", "1.5"},
        EditCase{"AlphaRefusesDigits", emAlpha, "", "type a1b\nkey Enter\n", "AB"},
        EditCase{"DateNormalised", emDate, "", "type 24,12,95\nkey Enter\n", "24.12.1995", 10},
        EditCase{"RefusedDateStartsAgain", emDate, "1.1.95",
                 "key Ctrl-L\ntype 30.2.1995\nkey Enter\nkey Enter\n", "01.01.1995", 10}),
    [](const testing::TestParamInfo<EditCase>& test) { return std::string(test.param.name); });

TEST_F(EditLineTest, CounterAndIndicatorInTheDateField) {
  Edit("type abcdef\nkey Ins\nkey Enter\n", emFree, "");
  std::vector<std::string> counters;
  bool insertShown = false;
  std::string last;
  for (const auto& t : Texts()) {
    if (t.x == 520 && t.y == 466) counters.push_back(t.text);
    insertShown |= t.x == 567 && t.y == 466 && t.text == "INSERT";
    last = t.text;
  }
  ASSERT_GE(counters.size(), 7u);
  EXPECT_EQ(counters.front(), "  8");
  EXPECT_EQ(counters[6], "  2");
  EXPECT_TRUE(insertShown);
  EXPECT_EQ(last.substr(0, 6), "DATUM ");  // the date field is back
}

TEST_F(EditLineTest, EscKeepsTheCounterOfTheTextItDropped) {
  Edit("key Esc\n", emFree, "NONAME");
  std::string counter;
  for (const auto& t : Texts())
    if (t.x == 520 && t.y == 466) counter = t.text;
  EXPECT_EQ(counter, "  2");
}

TEST_F(EditLineTest, EscLeavesTheFieldEmpty) {
  Edit("type abc\nkey Esc\n", emFree, "NONAME");
  for (int x = kX0; x <= kX0 + 64; ++x)
    for (int y = kY0; y <= kY0 + 8; ++y) ASSERT_EQ(g::GetPixel(x, y), 0) << x << "," << y;
}

TEST_F(EditLineTest, ConfirmedTextStaysOnScreenWithoutTheMark) {
  EXPECT_EQ(Edit("type a\nkey Enter\n", emFree, ""), "A");
  int lit = 0;
  for (int x = kX0; x < kX0 + 8; ++x)
    for (int y = kY0; y < kY0 + 8; ++y) lit += g::GetPixel(x, y) == 7;
  EXPECT_GT(lit, 0);
  for (int x = kX0; x <= kX0 + 16; ++x) EXPECT_EQ(g::GetPixel(x, kY0 + 8), 0) << x;
}

}  // namespace
