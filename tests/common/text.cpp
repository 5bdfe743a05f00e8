// SPDX-License-Identifier: GPL-2.0-or-later
#include "common/text.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/cp437.h"

namespace {

TEST(CaseAndOrder, UmlautsChangeCaseAndSharpSStays) {
  EXPECT_EQ(UpperText("brücke"_cp.view()), "BRÜCKE"_cp.str());
  EXPECT_EQ(LowerText("BRÜCKE"_cp.view()), "brücke"_cp.str());
  EXPECT_EQ(UpperText("äöü ß 1.-"_cp.view()), "ÄÖÜ ß 1.-"_cp.str());
  EXPECT_EQ(LowerText("ÄÖÜ ß XYZ@["_cp.view()), "äöü ß xyz@["_cp.str());
  // Other accented letters are not German umlauts and are left alone.
  EXPECT_EQ(UpperText("éà"_cp.view()), "éà"_cp.str());
  EXPECT_EQ(ReverseText("BRÜCKE"_cp.view()), "EKCÜRB"_cp.str());
  EXPECT_EQ(ReverseText(""), "");
}

TEST(ClassifyText, Kinds) {
  struct Case {
    const char* text;
    int kind;
  } cases[] = {
      {"", 0},
      {"12", 3},
      {"1.5", 4},
      {"1.2.3", 1},
      {"ABC", 2},
      {"A1", 1},
      {".5", 4},
      {"5.", 4},
      {"A.B", 2},
      {"1 2", 1},
      {"-3", 1},
      // Points only: taken as a text without digits.
      {".", 2},
      {"...", 2},
  };
  for (const Case& c : cases) EXPECT_EQ(ClassifyText(c.text), c.kind) << '"' << c.text << '"';
}

TEST(NormaliseDate, Cases) {
  struct Case {
    std::string text, date;
  } cases[] = {
      {"24.12.95", "24.12.1995"},
      {"1.1.95", "01.01.1995"},
      {"24 DEZ 95", "24.12.1995"},
      {"24 dez 95", "24.12.1995"},
      {"31.4.95", "NO DATE"},
      {"30.4.95", "30.04.1995"},
      {"30.2.1995", "NO DATE"},
      {"29.2.1995", "29.02.1995"},  // no leap-year rule
      {"29.2.1997", "29.02.1997"},
      {"1.1.5", "NO DATE"},
      {"1.1.123", "NO DATE"},
      {"1.1.02000", "01.01.2000"},
      {"1.1.", "NO DATE"},
      {"15 MAERZ 1996", "15.03.1996"},
      {"15 MAI 96", "15.05.1996"},
      {"1 JAN 96", "01.01.1996"},
      {"1 FEB 96", "01.02.1996"},
      {"1 MAR 96", "01.03.1996"},
      {"1 APR 96", "01.04.1996"},
      {"1 MAY 96", "01.05.1996"},
      {"1 JUNI 96", "01.06.1996"},
      {"1 JULI 96", "01.07.1996"},
      {"1 AUG 96", "01.08.1996"},
      {"1 SEP 96", "01.09.1996"},
      {"1 OKT 96", "01.10.1996"},
      {"1 NOV 96", "01.11.1996"},
      {"31 NOV 96", "NO DATE"},
      {"1 JXN 96", "NO DATE"},
      {"1 MA 96", "NO DATE"},
      {"1 AX 96", "NO DATE"},
      {"1 XYZ 96", "NO DATE"},
      {"0.1.95", "NO DATE"},
      {"32.1.95", "NO DATE"},
      {"1.13.95", "NO DATE"},
      {"1.0.95", "NO DATE"},
      {"5-3-1996", "05.03.1996"},
      {"5, 3.1996", "05.03.1996"},  // two separators removed
      {"", "NO DATE"},
      {"X", "NO DATE"},
      {"24121995", "NO DATE"},  // the year would not fit its four places
  };
  for (const Case& c : cases) EXPECT_EQ(NormaliseDate(c.text), c.date) << '"' << c.text << '"';
}

TEST(NormaliseDate, AnyBytesGiveADateOrNoDate) {
  std::string text;
  for (int i = 0; i < 256; ++i) {
    text.assign({static_cast<char>(i), static_cast<char>(255 - i), '.', '1', '.', '9', '5'});
    std::string date = NormaliseDate(text);
    EXPECT_TRUE(date == "NO DATE" || date.size() == 10) << i;
  }
}

TEST(AcceptText, EveryMode) {
  struct Case {
    uint8_t mode;
    std::string text;
    bool console, accepted;
    std::string after;
  } cases[] = {
      {emMixed, "A1", false, true, "A1"},
      {emMixed, "ABC", false, false, "ABC"},
      {emAlpha, "ABC", false, true, "ABC"},
      {emAlpha, "A1", false, false, "A1"},
      {emInteger, "12", false, true, "12"},
      {emInteger, "1.5", false, false, "1.5"},
      {emDecimal, "12", false, true, "12"},
      {emDecimal, "1.5", false, true, "1.5"},
      {emDecimal, "1.2.3", false, false, "1.2.3"},
      {emDate, "24 DEZ 95", false, true, "24.12.1995"},
      {emDate, "31.4.95", false, false, "31.4.95"},
      {emFree, "1.2.3 X", false, true, "1.2.3 X"},
      {emFree, "1.2.3 X", true, true, "1.2.3 X"},
      {emInteger, "12", true, true, "12"},
      // The installer's editor has no date mode.
      {emDate, "24.12.95", true, false, "24.12.95"},
      {emDate, "", true, true, ""},
      {0, "X", false, false, "X"},
      {7, "X", false, false, "X"},
      {200, "", false, true, ""},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    EXPECT_EQ(AcceptText(c.mode, text, c.console), c.accepted) << int(c.mode) << " " << c.text;
    EXPECT_EQ(text, c.after);
  }
}

TEST(AcceptText, EmptyAndCancelMarkPassEveryMode) {
  for (int mode = 0; mode < 256; ++mode) {
    for (bool console : {false, true}) {
      std::string empty, cancel = CancelMark;
      EXPECT_TRUE(AcceptText(static_cast<uint8_t>(mode), empty, console));
      EXPECT_TRUE(AcceptText(static_cast<uint8_t>(mode), cancel, console));
      EXPECT_EQ(cancel, CancelMark);
    }
  }
}

}  // namespace
