// SPDX-License-Identifier: GPL-2.0-or-later
// The installer's line editor, yes/no question, message line and field blanking.
#include "install/console.h"

#include <gtest/gtest.h>

#include <string>

#include "common/text.h"
#include "install/install_test.h"
#include "platform/crt.h"

namespace crt = pc::crt;

namespace {

class ConsoleTest : public install_test::InstallTest {
 protected:
  void SetUp() override {
    PowerOn("install_console");
    crt::Window(14, 8, 66, 16);
  }

  // Edits `initial` (UTF-8) at (17, 5) of the working window under `script`.
  std::string Edit(const std::string& script, const std::string& initial, uint16_t maxLen = 30,
                   uint16_t mode = emFree) {
    std::string result = "(no result)";
    bool ended = RunsToEnd(script, [&] {
      crt::GotoXY(17, 5);
      result = ConsoleEditLine(maxLen, mode, pc::Cp437FromUtf8(initial));
    });
    EXPECT_TRUE(ended) << script;
    return result == CancelMark ? "<cancel>" : pc::Utf8FromCp437(result);
  }
};

TEST_F(ConsoleTest, EditorKeys) {
  struct Case {
    const char* script;
    const char* initial;
    uint16_t maxLen, mode;
    const char* expected;
  } cases[] = {
      {"type X\nkey Enter\n", "C:\\ZECHOMAT\\", 30, emFree, "C:\\ZECHOMAT\\X"},
      {"key Home\nkey D\nkey Enter\n", "C:\\ZECHOMAT\\", 30, emFree, "D:\\ZECHOMAT\\"},
      {"key Ins\nkey Home\nkey D\nkey Enter\n", "C:\\ZECHOMAT\\", 30, emFree, "DC:\\ZECHOMAT\\"},
      {"type a/ö-ä,ü.ß{~\nkey Tab\nkey Enter\n", "", 30, emFree, "AÖ-Ä,Ü.ß"},
      {"key Home\nkey X\nkey Ins\nkey Y\nkey Enter\n", "ABCDE", 5, emFree, "ABCDE"},
      {"key Left\nkey Left\nkey Backspace\nkey X\nkey Enter\n", "ABCDE", 10, emFree, "ABDEX"},
      {"key Home\nkey Backspace\nkey X\nkey Enter\n", "ABC", 10, emFree, "ABCX"},
      {"key Home\nkey Del\nkey End\nkey Del\nkey Enter\n", "ABC", 10, emFree, "BC"},
      {"key Home\nkey Right\nkey Right\nkey Right\nkey Right\nkey Z\nkey Enter\n", "AB", 10, emFree,
       "ABZ"},
      {"key Home\nkey Left\nkey Z\nkey Enter\n", "AB", 10, emFree, "ZB"},
      {"key Ctrl-G\nkey Enter\n", "abcö", 10, emFree, "ABCÖ"},
      {"key Ctrl-L\ntype Q\nkey Enter\n", "ABC", 10, emFree, "Q"},
      {"key F1\nkey Up\nkey Enter\n", "AB", 10, emFree, "AB"},
      {"type X\nkey Esc\n", "AB", 10, emFree, "<cancel>"},
      {"key Enter\n", "", 10, emFree, ""},
      {"type 3.5a-\nkey Enter\n", "", 10, emInteger, "35"},
      {"type 3..5\nkey Enter\nkey Backspace\nkey Backspace\nkey Backspace\ntype .5\nkey Enter\n",
       "", 10, emDecimal, "3.5"},
      {"type a1b\nkey Enter\n", "", 10, emAlpha, "AB"},
      {"type 7\nkey Enter\nkey Ctrl-L\nkey Enter\n", "", 10, emDate, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Edit(c.script, c.initial, c.maxLen, c.mode), c.expected) << c.script;
}

TEST_F(ConsoleTest, EditorShowsTheFieldAndItsCursor) {
  crt::TextBackground(4);
  crt::TextColor(3);
  std::string script = "key Backspace\nkey Backspace\nkey Home\nkey Right\nscreen " + dir_ +
                       "/edit.json\nkey Enter\n";
  EXPECT_EQ(Edit(script, "C:\\ZECHOMAT\\"), "C:\\ZECHOMA");
  nlohmann::json screen = testing_support::ReadJson(dir_ + "/edit.json");
  ASSERT_FALSE(screen.is_null());
  // The field starts at screen column 30, row 12; the wiped characters are blank again.
  EXPECT_EQ(screen["rows"][11].get<std::string>().substr(29, 32),
            "C:\\ZECHOMA" + std::string(22, ' '));
  EXPECT_EQ(screen["attrs"][11].get<std::string>().substr(58, 4), "4343");
  EXPECT_EQ(screen["cursor"]["col"], 31);
  EXPECT_EQ(screen["cursor"]["row"], 12);
  EXPECT_TRUE(screen["cursor"]["visible"]);
  EXPECT_EQ(pc::Peek(pc::kBiosDataSegment, pc::kCursorShape + 1), 0xFF);  // off after Enter
}

TEST_F(ConsoleTest, YesNoTakesOnlyJAndN) {
  struct Case {
    const char* script;
    bool answer;
  } cases[] = {
      {"key J\n", true},
      {"key j\n", true},
      {"key N\n", false},
      {"key n\n", false},
      {"key Esc\nkey Enter\nkey y\nkey F1\nkey J\n", true},
      {"key Esc\nkey Space\nkey n\n", false},
  };
  for (const Case& c : cases) {
    bool answer = !c.answer;
    EXPECT_TRUE(RunsToEnd(c.script, [&] { answer = ConsoleAskYesNo("VERZEICHNIS NEU ANLEGEN"); }))
        << c.script;
    EXPECT_EQ(answer, c.answer) << c.script;
    EXPECT_EQ(install_test::ScreenText(16, 16, 64), std::string(49, ' '));
  }
  // Only the Esc of a script without J or N: the question still waits.
  EXPECT_FALSE(RunsToEnd("key Esc\n", [] { ConsoleAskYesNo("FRAGE"); }));
}

TEST_F(ConsoleTest, YesNoBlinksItsAnswerField) {
  std::string script = "wait 1000\nscreen " + dir_ + "/ask.json\nkey N\n";
  EXPECT_TRUE(RunsToEnd(script, [] { ConsoleAskYesNo("VERZEICHNIS NEU ANLEGEN"); }));
  nlohmann::json screen = testing_support::ReadJson(dir_ + "/ask.json");
  ASSERT_FALSE(screen.is_null());
  std::string row = screen["rows"][15];
  EXPECT_EQ(row.substr(15, 23), "VERZEICHNIS NEU ANLEGEN");
  EXPECT_EQ(row.substr(39, 5), "[ / ]");  // the poll comes after the blank half of the blink
  EXPECT_EQ(screen["attrs"][15].get<std::string>().substr(30, 2), "74");
  // Back in the working window afterwards.
  crt::GotoXY(1, 1);
  EXPECT_EQ(crt::WhereX(), 1);
  crt::Write("*");
  EXPECT_EQ(install_test::ScreenText(8, 14, 14), "*");
}

TEST_F(ConsoleTest, MessageLineAndClearField) {
  ShowMessageLine("PFAD EINGEBEN oder [ESC]");
  EXPECT_EQ(install_test::ScreenText(16, 16, 64),
            "PFAD EINGEBEN oder [ESC]" + std::string(25, ' '));
  EXPECT_EQ(install_test::Attribute(16, 16), 0x71);
  EXPECT_EQ(install_test::Attribute(16, 64), 0x71);
  EXPECT_EQ(crt::TextAttr(), 0x71);  // the colours stay set

  crt::GotoXY(3, 2);
  crt::Write("XXXXXX");
  crt::GotoXY(4, 2);
  ClearField(3);
  EXPECT_EQ(crt::WhereX(), 4);
  EXPECT_EQ(install_test::ScreenText(9, 16, 21), "X   XX");
  ClearField(0);
  ClearField(-5);
  EXPECT_EQ(install_test::ScreenText(9, 16, 21), "X   XX");
}

}  // namespace
