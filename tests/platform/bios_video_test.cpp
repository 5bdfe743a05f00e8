// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "support/trace.h"
#include "platform/bios.h"
#include "platform/cp437.h"
#include "host/attach.h"
#include "platform/host.h"
#include "platform/memory.h"
#include "platform/trace.h"
#include "platform/vga.h"
#include "support/headless.h"

namespace {

namespace bios = pc::bios;
namespace vga = pc::vga;

class BiosVideoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::Settings s;
    s.clock = host::Options::Clock::kVirtual;
    host::PowerOn(s);
  }
  static uint8_t Char(int row, int col) {
    return pc::Peek(pc::kTextSegment, uint16_t((row * 80 + col) * 2));
  }
  static uint8_t Attr(int row, int col) {
    return pc::Peek(pc::kTextSegment, uint16_t((row * 80 + col) * 2 + 1));
  }
  static std::pair<int, int> Cursor() {
    uint8_t row, col;
    bios::GetCursorPosition(0, row, col);
    return {row, col};
  }
};

TEST_F(BiosVideoTest, StringInTextModeAndTheCursorByWriteMode) {
  bios::SetCursorPosition(0, 3, 4);
  std::string text = "ÄNDERN"_cp;
  bios::WriteString(0, 0, 0x0E, 8, 76, text);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(Char(8, 76 + i), uint8_t(text[i]));
    EXPECT_EQ(Attr(8, 76 + i), 0x0E);
  }
  EXPECT_EQ(Char(9, 0), 'R') << "wraps to the next row";
  EXPECT_EQ(Char(9, 1), 'N');
  EXPECT_EQ(Attr(9, 2), 0x07) << "untouched";
  EXPECT_EQ(Cursor(), std::make_pair(3, 4)) << "write mode 0 leaves the cursor";

  bios::WriteString(1, 0, 0x08, 12, 5, "AB");
  EXPECT_EQ(Cursor(), std::make_pair(12, 7)) << "write mode 1 moves it past the text";
  EXPECT_EQ(Attr(12, 6), 0x08);
}

TEST_F(BiosVideoTest, StringInGraphicsModePaintsTheCellOrXorsTheGlyph) {
  vga::SetMode(0x12);
  const int row = 14, col = 15;
  for (int y = row * 16; y < row * 16 + 16; ++y)
    for (int x = col * 8; x < col * 8 + 16; ++x) vga::SetPixel(x, y, 3);

  // Bit 7: the glyph XORed with colour 12 over the bar of colour 3 shows 15.
  bios::WriteString(1, 0, 0xCC, row, col, "M");
  const uint8_t* m = bios::Glyph8x16('M');
  for (int line = 0; line < 16; ++line)
    for (int k = 0; k < 8; ++k)
      ASSERT_EQ(vga::GetPixel(col * 8 + k, row * 16 + line), (m[line] & (0x80 >> k)) ? 15 : 3);
  EXPECT_EQ(Cursor(), std::make_pair(row, col + 1));

  // Without bit 7 the whole cell becomes colour 0 with the glyph in the colour.
  bios::WriteString(0, 0, 0x03, row, col + 1, "W");
  const uint8_t* w = bios::Glyph8x16('W');
  for (int line = 0; line < 16; ++line)
    for (int k = 0; k < 8; ++k)
      ASSERT_EQ(vga::GetPixel(col * 8 + 8 + k, row * 16 + line), (w[line] & (0x80 >> k)) ? 3 : 0);
  EXPECT_EQ(vga::GetPixel(col * 8 + 16, row * 16), 0) << "the next cell is untouched";
  EXPECT_EQ(Cursor(), std::make_pair(row, col + 1));
  // Text memory keeps a copy for screen dumps.
  EXPECT_EQ(Char(row, col), 'M');
  EXPECT_EQ(Char(row, col + 1), 'W');
  EXPECT_EQ(Char(0, 0), ' ');
}

TEST_F(BiosVideoTest, DacRegisterCursorShapeAndTrace) {
  bios::SetDacRegister(20, 35, 35, 35);
  EXPECT_EQ(vga::ShownColour(6), (vga::Rgb6{35, 35, 35}));

  bios::SetCursorShape(0x0708);
  EXPECT_EQ(pc::Peek(pc::kBiosDataSegment, pc::kCursorShape), 0x08);
  EXPECT_EQ(pc::Peek(pc::kBiosDataSegment, pc::kCursorShape + 1), 0x07);
  EXPECT_TRUE(vga::CursorShown());
  bios::SetCursorShape(0xFFFF);
  EXPECT_FALSE(vga::CursorShown());

  std::string path = testing_support::TempDir("bios_video") + "/trace.jsonl";
  testing_support::OpenTrace(path);
  bios::WriteString(0, 0, 0x0E, 9, 5, "BLUTALKOHOL ÜBER"_cp.view());
  pc::trace::Close();
  auto lines = testing_support::ReadJsonLines(path);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["op"], "bios-text");
  EXPECT_EQ(lines[0]["row"], 9);
  EXPECT_EQ(lines[0]["col"], 5);
  EXPECT_EQ(lines[0]["attr"], 14);
  EXPECT_EQ(lines[0]["text"], "BLUTALKOHOL ÜBER");
}

}  // namespace
