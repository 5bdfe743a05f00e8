// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/attach.h"
#include "platform/host.h"
#include "zechomat/calculator/engine.h"

namespace {

// Feeds key codes to the engine and logs everything it shows, marks and waits
// for; when the keys run out it presses Exit.
class FakeIo : public CalculatorIo {
 public:
  explicit FakeIo(std::string keys) : keys_(std::move(keys)) {}

  char ReadKey(int16_t, int16_t) override {
    if (next_ >= keys_.size()) return 'E';
    return keys_[next_++];
  }
  void ShowDisplay(int16_t, int16_t, std::string_view text) override {
    log.push_back("show " + std::string(text));
    shown.emplace_back(text);
  }
  void MarkKey(int16_t, int16_t, bool pressed, char key) override {
    log.push_back(std::string(pressed ? "press " : "raise ") + key);
  }
  void Pause(unsigned ms) override { log.push_back("pause " + std::to_string(ms)); }
  int MouseReleases(int button) override {
    log.push_back("releases " + std::to_string(button));
    return 0;
  }
  void MouseSetRange(int x1, int y1, int x2, int y2) override {
    log.push_back("range " + std::to_string(x1) + " " + std::to_string(y1) + " " +
                  std::to_string(x2) + " " + std::to_string(y2));
  }
  void MouseShow() override { log.push_back("mouse show"); }
  void MouseHide() override { log.push_back("mouse hide"); }

  std::vector<std::string> log;
  std::vector<std::string> shown;

 private:
  std::string keys_;
  size_t next_ = 0;
};

// A result as the display shows it: right-aligned in 12 characters.
std::string R(const std::string& text) {
  return std::string(12 - std::min<size_t>(12, text.size()), ' ') + text;
}

// One opening of the calculator with `keys`; returns the display texts after
// the opening's "0".
std::vector<std::string> Open(const std::string& keys) {
  FakeIo io(keys);
  RunCalculator(io, 100, 150);
  EXPECT_FALSE(io.shown.empty());
  EXPECT_EQ(io.shown.front(), "0");
  return {io.shown.begin() + 1, io.shown.end()};
}

struct Case {
  const char* keys;
  std::vector<std::string> shown;
};

class EngineCase : public testing::TestWithParam<Case> {
 protected:
  void SetUp() override { pc::PowerOn(host::Settings{}, pc::Attachments{}); }
};

TEST_P(EngineCase, ShowsTheseTexts) { EXPECT_EQ(Open(GetParam().keys), GetParam().shown); }

INSTANTIATE_TEST_SUITE_P(
    Calculations, EngineCase,
    testing::Values(
        Case{"5+3-1=", {"5", R("5"), "3", R("8"), "1", R("7")}},
        Case{"5+3*2=", {"5", R("5"), "3", R("8"), "2", R("16")}},
        Case{"200+10P", {"2", "20", "200", R("200"), "1", "10", R("220")}},
        // The percent of a fresh calculation is taken of 0.
        Case{"5P", {"5", R("0")}},
        // Operators and equals without a number only change the pending operator.
        Case{"5+=", {"5", R("5")}}, Case{"5+3==", {"5", R("5"), "3", R("8")}},
        Case{"5+3=2=", {"5", R("5"), "3", R("8"), "2", R("10")}},
        Case{"5+-2=", {"5", R("5"), "2", R("3")}},
        // Division by zero clears; the next number is taken unchanged.
        Case{"7/0=4=", {"7", R("7"), "0", "0", R("0"), "4", R("4")}},
        Case{"99999*99999=3=",
             {"9", "99", "999", "9999", "99999", R("99999"), "9", "99", "999", "9999", "99999",
              " E R R O R ", "0", "3", R("3")}},
        Case{"46340*46340=",
             {"4", "46", "463", "4634", "46340", R("46340"), "4", "46", "463", "4634", "46340",
              R("2147395600")}},
        // A percent can overflow too.
        Case{"2000000000+200P",
             {"2", "20", "200", "2000", "20000", "200000", "2000000", "20000000", "200000000",
              "2000000000", R("2000000000"), "2", "20", "200", " E R R O R ", "0"}},
        Case{"1234567890123",
             {"1", "12", "123", "1234", "12345", "123456", "1234567", "12345678", "123456789",
              "1234567890", "12345678901", "123456789012", "123456789012"}},
        // A point on a full entry is taken but finds no room.
        Case{"123456789012.",
             {"1", "12", "123", "1234", "12345", "123456", "1234567", "12345678", "123456789",
              "1234567890", "12345678901", "123456789012", "123456789012"}},
        Case{"1.2.3", {"1", "1.", "1.2", "1.23"}}, Case{"5.<.5", {"5", "5.", "5", "5.", "5.5"}},
        Case{"7<3", {"7", "0", "03"}}, Case{"5+<3=", {"5", R("5"), "3", R("8")}}, Case{"<", {}},
        // A lone point reads as 0, a missing group on either side too.
        Case{".+5.=", {".", R("0"), "5", "5.", R("5")}},
        Case{"1/3=", {"1", R("1"), "3", R("0.3333333")}},
        Case{"10/3=", {"1", "10", R("10"), "3", R("3.3333333")}},
        Case{"100/3=", {"1", "10", "100", R("100"), "3", R("33.333333")}},
        Case{"1000/3=", {"1", "10", "100", "1000", R("1000"), "3", "333.33333333"}},
        Case{"0-1000/3=", {"0", R("0"), "1", "10", "100", "1000", R("-1000"), "3", "-333.3333333"}},
        Case{"1/8=", {"1", R("1"), "8", R("0.125")}},
        Case{"2/3=", {"2", R("2"), "3", R("0.6666667")}},
        Case{".1+.2=", {".", ".1", R("0.1"), ".", ".2", R("0.3")}},
        // Zero from a negative value has no sign.
        Case{"0-3=*0=", {"0", R("0"), "3", R("-3"), "0", R("0")}},
        // Clear starts a new calculation at once.
        Case{"5+3C2=", {"5", R("5"), "3", "0", "2", R("2")}}));

struct FormatCase {
  double value;
  const char* text;
};

class FormatResult : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatResult, Text) {
  EXPECT_EQ(FormatCalculatorResult(GetParam().value), R(GetParam().text).substr(0, 12));
}

INSTANTIATE_TEST_SUITE_P(
    Digits, FormatResult,
    testing::Values(FormatCase{0, "0"}, FormatCase{8, "8"}, FormatCase{1.5, "1.5"},
                    // One integer digit: 7 decimals count, two: 6, three: 8, from then 11 - n.
                    FormatCase{0.00000004, "0"}, FormatCase{0.0000001, "0.0000001"},
                    FormatCase{12.0000004, "12"}, FormatCase{12.000001, "12.000001"},
                    FormatCase{100.00000001, "100.00000001"},
                    FormatCase{1234567.0625, "1234567.0625"}, FormatCase{1234567.00001, "1234567"},
                    FormatCase{1234567890.5, "1234567890.5"}, FormatCase{2147483639, "2147483639"},
                    // Rounding that carries into a new integer digit.
                    FormatCase{9.99999999999, "10"}, FormatCase{99.9999999999, "100"},
                    FormatCase{-12.5, "-12.5"}, FormatCase{-1234567890.5, "-1234567890.5"},
                    // The sign stays even when the digits round away.
                    FormatCase{-0.00000004, "-0"}));

TEST(CalcReal, HasA40BitSignificand) {
  EXPECT_EQ(RoundToCalcReal(1 + 0x1p-39), 1 + 0x1p-39);
  EXPECT_EQ(RoundToCalcReal(1 + 0x1p-41), 1.0);
  EXPECT_EQ(RoundToCalcReal(1 + 0x1p-40 + 0x1p-45), 1 + 0x1p-39);
  EXPECT_EQ(RoundToCalcReal(-0x1p-127), -0x1p-127);
  EXPECT_EQ(RoundToCalcReal(0x1p-130), 0.0);
  EXPECT_NE(RoundToCalcReal(1.0 / 3), 1.0 / 3);
}

class EngineRun : public testing::Test {
 protected:
  void SetUp() override { pc::PowerOn(host::Settings{}, pc::Attachments{}); }
};

TEST_F(EngineRun, OpensClearsAndClosesInOrder) {
  FakeIo io("5+3=");
  RunCalculator(io, 70, 40);
  std::vector<std::string> expected = {"releases 1", "range 70 80 240 250",
                                       "mouse show", "show 0",
                                       "press 5",    "show 5",
                                       "raise 5",    "press +",
                                       "pause 10",   "show " + R("5"),
                                       "raise +",    "press 3",
                                       "show 3",     "pause 1",
                                       "raise 3",    "press =",
                                       "pause 10",   "show " + R("8"),
                                       "mouse hide"};
  EXPECT_EQ(io.log, expected);
}

TEST_F(EngineRun, ErrorShowsItsTextFor200ms) {
  FakeIo io("99999*99999=");
  RunCalculator(io, 0, 0);
  std::vector<std::string> tail(io.log.end() - 6, io.log.end());
  std::vector<std::string> expected = {"raise 9",   "press =", "show  E R R O R ",
                                       "pause 200", "show 0",  "mouse hide"};
  // Equals waits 1 ms at acceptance, before its marking.
  EXPECT_EQ(io.log[io.log.size() - 7], "pause 1");
  EXPECT_EQ(tail, expected);
}

TEST_F(EngineRun, RefusedKeysAndRepeatsMarkNothing) {
  FakeIo io("11.2.<<C5");
  RunCalculator(io, 0, 0);
  std::vector<std::string> marks;
  for (const auto& line : io.log)
    if (line.starts_with("press") || line.starts_with("raise")) marks.push_back(line);
  std::vector<std::string> expected = {"press 1", "raise 1", "press .", "raise .",
                                       "press 2", "raise 2", "press <", "raise <",
                                       "press C", "raise C", "press 5"};
  EXPECT_EQ(marks, expected);
}

TEST_F(EngineRun, PendingOperatorAndPercentSurviveClosing) {
  Open("5*");
  EXPECT_EQ(EngineModule().Calc.PendingOperator, '*');
  // Reopening clears, but the next result is still multiplied.
  EXPECT_EQ(Open("3=4="), (std::vector<std::string>{"3", R("3"), "4", R("12")}));

  Open("5+P");
  EXPECT_TRUE(EngineModule().Calc.PercentPending);
  EXPECT_EQ(Open("50="), (std::vector<std::string>{"5", "50", R("0")}));
  EXPECT_FALSE(EngineModule().Calc.PercentPending);
}

TEST_F(EngineRun, ReopeningRaisesAllAndPressesTheFirstKeyAgain) {
  Open("5");
  EXPECT_EQ(EngineModule().Calc.MarkedKey, '5');
  FakeIo io("5");
  RunCalculator(io, 0, 0);
  std::vector<std::string> expected = {
      "releases 1", "range 0 40 170 210", "mouse show", "show 0", "press 5",
      "show 5",     "mouse hide"};
  EXPECT_EQ(io.log, expected);
}

}  // namespace
