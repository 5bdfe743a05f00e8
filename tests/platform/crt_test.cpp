// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/crt.h"

#include <gtest/gtest.h>

#include <string>

#include "host/attach.h"
#include "platform/host.h"
#include "platform/memory.h"

namespace {

namespace crt = pc::crt;

class CrtTest : public testing::Test {
 protected:
  void SetUp() override {
    host::Settings s;
    s.clock = host::Options::Clock::kVirtual;
    host::PowerOn(s);
    crt::Init();
    crt::ClrScr();
  }
  // Characters of screen row `row` (1-based), columns `from` to `to`.
  static std::string Row(int row, int from = 1, int to = 80) {
    std::string s;
    for (int c = from; c <= to; ++c)
      s.push_back(static_cast<char>(pc::Peek(pc::kTextSegment, ((row - 1) * 80 + c - 1) * 2)));
    return s;
  }
  static int Attr(int column, int row) {
    return pc::Peek(pc::kTextSegment, ((row - 1) * 80 + column - 1) * 2 + 1);
  }
  // The BIOS cursor, 1-based screen column and row.
  static std::pair<int, int> BiosCursor() {
    return {pc::Peek(pc::kBiosDataSegment, pc::kCursorPosition) + 1,
            pc::Peek(pc::kBiosDataSegment, pc::kCursorPosition + 1) + 1};
  }
};

TEST_F(CrtTest, ColoursMakeTheAttribute) {
  EXPECT_EQ(crt::TextAttr(), 0x07);
  crt::TextColor(14);
  crt::TextBackground(1);
  EXPECT_EQ(crt::TextAttr(), 0x1E);
  crt::TextColor(128 + 3);
  EXPECT_EQ(crt::TextAttr(), 0x93);
  crt::TextBackground(7);
  crt::TextColor(0);
  EXPECT_EQ(crt::TextAttr(), 0x70);
}

TEST_F(CrtTest, ExactRowsWrapAndOnlyTheLastCellScrolls) {
  // The exit screen's box: 11 rows of 51 columns, the last row one short.
  crt::Window(13, 4, 63, 14);
  crt::TextBackground(1);
  crt::ClrScr();
  std::string row(51, 'x');
  crt::Write("A" + row.substr(1));
  EXPECT_EQ(crt::WhereX(), 1);
  EXPECT_EQ(crt::WhereY(), 2);
  for (int r = 2; r <= 10; ++r) crt::Write(row);
  crt::Write(row.substr(1));
  EXPECT_EQ(Row(4, 13, 13), "A");  // nothing scrolled
  EXPECT_EQ(crt::WhereX(), 51);
  EXPECT_EQ(crt::WhereY(), 11);
  EXPECT_EQ(BiosCursor(), (std::pair{63, 14}));

  crt::Write("Z");  // fills the last cell: the window scrolls
  EXPECT_EQ(Row(4, 13, 13), "x");
  EXPECT_EQ(Row(13, 63, 63), "Z");
  EXPECT_EQ(Row(14, 13, 63), std::string(51, ' '));
  EXPECT_EQ(Attr(13, 14), 0x17);
  EXPECT_EQ(crt::WhereX(), 1);
  EXPECT_EQ(crt::WhereY(), 11);
  EXPECT_EQ(Row(4, 1, 12), std::string(12, ' '));  // outside stays as it was
  EXPECT_EQ(Attr(12, 4), 0x07);
}

TEST_F(CrtTest, ControlCharacters) {
  crt::Window(11, 3, 30, 6);
  crt::Write("AB\bC");
  EXPECT_EQ(Row(3, 11, 12), "AC");
  crt::Write("\b\b\bD");  // stops at the window's left edge
  EXPECT_EQ(Row(3, 11, 12), "DC");
  crt::Write("\nE");  // line feed keeps the column
  EXPECT_EQ(Row(4, 12, 12), "E");
  crt::Write("\rF\a");
  EXPECT_EQ(Row(4, 11, 12), "FE");
  EXPECT_EQ(crt::WhereX(), 2);
  crt::WriteLn("");
  crt::WriteLn("");
  crt::WriteLn("");  // a line end on the last row scrolls
  EXPECT_EQ(Row(3, 11, 12), "FE");
  EXPECT_EQ(crt::WhereY(), 4);
  EXPECT_EQ(crt::WhereX(), 1);
}

TEST_F(CrtTest, CursorMovesRelativeToTheWindow) {
  crt::Window(10, 5, 20, 8);
  EXPECT_EQ(BiosCursor(), (std::pair{10, 5}));
  crt::GotoXY(3, 2);
  EXPECT_EQ(BiosCursor(), (std::pair{12, 6}));
  EXPECT_EQ(crt::WhereX(), 3);
  EXPECT_EQ(crt::WhereY(), 2);
  crt::GotoXY(12, 1);  // outside: ignored
  crt::GotoXY(1, 5);
  crt::GotoXY(0, 1);
  EXPECT_EQ(crt::WhereX(), 3);
  EXPECT_EQ(crt::WhereY(), 2);
  crt::Window(0, 1, 81, 25);  // not a window of the screen: ignored
  EXPECT_EQ(crt::WhereX(), 3);
  crt::Window(1, 1, 80, 25);
  crt::GotoXY(1, 17);
  EXPECT_EQ(BiosCursor(), (std::pair{1, 17}));
}

TEST_F(CrtTest, ClearingKeepsToTheWindow) {
  crt::TextBackground(7);
  crt::ClrScr();
  crt::Window(5, 2, 8, 3);
  crt::TextBackground(4);
  crt::ClrScr();
  EXPECT_EQ(Attr(5, 2), 0x47);
  EXPECT_EQ(Attr(8, 3), 0x47);
  EXPECT_EQ(Attr(4, 2), 0x77);
  EXPECT_EQ(Attr(9, 3), 0x77);
  EXPECT_EQ(Attr(5, 4), 0x77);
  crt::Write("abcd");
  crt::GotoXY(2, 1);
  crt::TextBackground(1);
  crt::ClrEol();
  EXPECT_EQ(Row(2, 5, 8), "a   ");
  EXPECT_EQ(Attr(6, 2), 0x17);
  EXPECT_EQ(Attr(9, 2), 0x77);
}

TEST_F(CrtTest, InsLineShiftsRowsDownInsideTheWindow) {
  for (int r = 1; r <= 5; ++r) crt::Write(std::string(80, static_cast<char>('0' + r)));
  crt::Window(3, 1, 6, 4);
  crt::GotoXY(2, 2);
  crt::InsLine();
  EXPECT_EQ(Row(1, 1, 8), "11111111");
  EXPECT_EQ(Row(2, 1, 8), "22    22");
  EXPECT_EQ(Row(3, 1, 8), "33222233");
  EXPECT_EQ(Row(4, 1, 8), "44333344");  // the window's last row dropped out
  EXPECT_EQ(Row(5, 1, 8), "55555555");
  EXPECT_EQ(crt::WhereX(), 2);
  EXPECT_EQ(crt::WhereY(), 2);
}

TEST_F(CrtTest, DelayPassesOnTheHostClock) {
  uint64_t before = pc::CurrentHost().Millis();
  crt::Delay(400);
  EXPECT_EQ(pc::CurrentHost().Millis(), before + 400);
}

}  // namespace
