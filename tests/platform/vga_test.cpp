// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/vga.h"

#include <gtest/gtest.h>

#include "platform/bios.h"
#include "host/attach.h"
#include "platform/host.h"
#include "platform/memory.h"

namespace {

namespace vga = pc::vga;

uint32_t Rgb(vga::Rgb6 c) {
  return (uint32_t{vga::To8Bit(c.r)} << 16) | (uint32_t{vga::To8Bit(c.g)} << 8) | vga::To8Bit(c.b);
}

class VgaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::Settings s;
    s.clock = host::Options::Clock::kVirtual;
    host::PowerOn(s);
  }
  static void Gc(uint8_t index, uint8_t value) {
    pc::PortOutW(0x3CE, uint16_t(value << 8 | index));
  }
  static void Attribute(uint8_t index, uint8_t value) {
    pc::PortIn(0x3DA);
    pc::PortOut(0x3C0, index);
    pc::PortOut(0x3C0, value);
    pc::PortOut(0x3C0, 0x20);  // back to showing the picture
  }
  static void PutText(int row, int col, uint8_t code, uint8_t attr) {
    uint16_t offset = uint16_t((row * 80 + col) * 2);
    pc::Poke(pc::kTextSegment, offset, code);
    pc::Poke(pc::kTextSegment, uint16_t(offset + 1), attr);
  }
  vga::Frame frame;
};

TEST_F(VgaTest, WriteModeOneCopiesAllFourPlanesThroughTheLatches) {
  vga::SetMode(0x12);
  // One byte of eight pixels in eight different colours.
  for (int x = 0; x < 8; ++x) vga::SetPixel(8 + x, 0, uint8_t(x * 2 + 1));
  uint8_t planes[4];
  for (int p = 0; p < 4; ++p) planes[p] = vga::Plane(p)[1];

  Gc(5, 1);
  uint8_t seen = pc::Peek(pc::kVideoSegment, 1);
  EXPECT_EQ(seen, planes[0]) << "read mode 0 reads plane 0";
  pc::Poke(pc::kVideoSegment, 0x9860, 0x00);  // the value written does not matter
  pc::Peek(pc::kVideoSegment, 0x9860);
  pc::Poke(pc::kVideoSegment, 80 * 100 + 3, 0xFF);
  pc::PortOut(0x3CF, 0);

  for (int p = 0; p < 4; ++p) {
    EXPECT_EQ(vga::Plane(p)[0x9860], planes[p]) << "plane " << p;
    EXPECT_EQ(vga::Plane(p)[80 * 100 + 3], planes[p]) << "plane " << p;
  }
  for (int x = 0; x < 8; ++x) EXPECT_EQ(vga::GetPixel(24 + x, 100), x * 2 + 1);
}

TEST_F(VgaTest, WriteModeZeroCombinesDataSetResetFunctionAndBitMask) {
  struct Case {
    const char* name;
    uint8_t enableSetReset, setReset, rotate, bitMask, mapMask, data;
    uint8_t expected[4];
  };
  // The latches hold 0F in every plane before each write.
  const Case cases[] = {
      {"plain data", 0x00, 0x00, 0x00, 0xFF, 0x0F, 0xA5, {0xA5, 0xA5, 0xA5, 0xA5}},
      {"set/reset 5, mask F0", 0x0F, 0x05, 0x00, 0xF0, 0x0F, 0x00, {0xFF, 0x0F, 0xFF, 0x0F}},
      {"XOR with the latches", 0x00, 0x00, 0x18, 0xFF, 0x0F, 0xFF, {0xF0, 0xF0, 0xF0, 0xF0}},
      {"rotate by 4", 0x00, 0x00, 0x04, 0xFF, 0x0F, 0x12, {0x21, 0x21, 0x21, 0x21}},
      {"map mask planes 1 and 3", 0x00, 0x00, 0x00, 0xFF, 0x0A, 0x00, {0x0F, 0x00, 0x0F, 0x00}},
  };
  for (const Case& c : cases) {
    vga::SetMode(0x12);
    for (int p = 0; p < 4; ++p) vga::Plane(p)[500] = 0x0F;
    Gc(1, c.enableSetReset);
    Gc(0, c.setReset);
    Gc(3, c.rotate);
    Gc(8, c.bitMask);
    pc::PortOut(0x3C4, 2);
    pc::PortOut(0x3C5, c.mapMask);
    pc::Peek(pc::kVideoSegment, 500);
    pc::Poke(pc::kVideoSegment, 500, c.data);
    for (int p = 0; p < 4; ++p)
      EXPECT_EQ(vga::Plane(p)[500], c.expected[p]) << c.name << " plane " << p;
  }
}

TEST_F(VgaTest, ReadModeOneComparesColours) {
  vga::SetMode(0x12);
  for (int x = 0; x < 8; ++x) vga::SetPixel(x, 0, x < 3 ? 6 : 2);
  Gc(2, 6);     // compare with colour 6
  Gc(5, 0x08);  // read mode 1
  EXPECT_EQ(pc::Peek(pc::kVideoSegment, 0), 0xE0);
  Gc(7, 0x03);  // only planes 0 and 1 count: 6 and 2 both match binary 10
  EXPECT_EQ(pc::Peek(pc::kVideoSegment, 0), 0xFF);
}

TEST_F(VgaTest, PaletteAddressSourceBlanksAfterTheFlipFlopIsReset) {
  vga::SetMode(0x12);
  vga::SetPixel(0, 0, 15);
  pc::PortIn(0x3DA);
  pc::PortOut(0x3C0, 0x21);  // index state: leaves the flip-flop in the data state
  for (uint16_t status : {0x3DA, 0x3BA}) {
    pc::PortIn(status);  // so this read matters
    pc::PortOut(0x3C0, 0x00);
    EXPECT_FALSE(vga::DisplayOn());
    vga::Render(frame, true);
    EXPECT_EQ(frame.width, 640);
    EXPECT_EQ(frame.pixels[0], 0u) << "blanked";
    pc::PortIn(status);
    pc::PortOut(0x3C0, 0x20);
    EXPECT_TRUE(vga::DisplayOn());
    vga::Render(frame, true);
    EXPECT_EQ(frame.pixels[0], 0xFFFFFFu);
  }
  EXPECT_EQ(vga::AttributePalette(1), 0x01) << "no write went to palette 1";
  EXPECT_EQ(vga::Plane(0)[0], 0x80) << "blanking leaves video memory alone";
}

TEST_F(VgaTest, ModeSetReloadsTheDefaultDacAndPalette) {
  vga::SetMode(0x12);
  for (int reg = 0; reg < 256; ++reg) vga::SetDac(reg, {1, 2, 3});
  Attribute(6, 0x06);
  vga::SetMode(0x03);
  struct Entry {
    int reg;
    vga::Rgb6 rgb;
  } entries[] = {{0, {0, 0, 0}},     {1, {0, 0, 42}},    {7, {42, 42, 42}},  {20, {42, 21, 0}},
                 {56, {21, 21, 21}}, {57, {21, 21, 63}}, {63, {63, 63, 63}}, {64, {63, 31, 31}},
                 {200, {8, 8, 16}},  {255, {0, 0, 0}}};
  for (const Entry& e : entries) EXPECT_EQ(vga::Dac(e.reg), e.rgb) << "register " << e.reg;
  const uint8_t palette[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(vga::AttributePalette(i), palette[i]);
  EXPECT_EQ(vga::ShownColour(6), (vga::Rgb6{42, 21, 0}));
}

TEST_F(VgaTest, DacPortsAndAttributePortFeedThePicture) {
  vga::SetMode(0x12);
  pc::PortOut(0x3C8, 20);
  for (uint8_t v : {35, 36, 37}) pc::PortOut(0x3C9, v);
  pc::PortOut(0x3C7, 20);
  EXPECT_EQ(pc::PortIn(0x3C9), 35);
  EXPECT_EQ(pc::PortIn(0x3C9), 36);
  EXPECT_EQ(pc::PortIn(0x3C9), 37);
  Attribute(9, 20);  // colour 9 shows DAC register 20 as well

  vga::SetPixel(639, 479, 6);
  vga::SetPixel(0, 1, 9);
  vga::Render(frame, false);
  ASSERT_EQ(frame.height, 480);
  uint32_t expected = (0x8Eu << 16) | (0x92u << 8) | 0x96u;  // 6-bit v shows as v<<2 | v>>4
  EXPECT_EQ(frame.pixels[479 * 640 + 639], expected);
  EXPECT_EQ(frame.pixels[640], expected);
  EXPECT_EQ(frame.pixels[641], 0u);
}

TEST_F(VgaTest, TextCellsRepeatTheEighthColumnOnlyForLineDrawingCodes) {
  const uint8_t attr = 0x1E;  // yellow on blue
  for (int code = 0; code < 256; ++code) PutText(code / 80, code % 80, uint8_t(code), attr);
  vga::Render(frame, false);  // the cursor phase off: it stands in the first cell
  ASSERT_EQ(frame.width, 720);
  ASSERT_EQ(frame.height, 400);
  uint32_t fg = Rgb(vga::ShownColour(14)), bg = Rgb(vga::ShownColour(1));
  for (int code = 0; code < 256; ++code) {
    const uint8_t* glyph = pc::bios::Glyph8x16(uint8_t(code));
    int x0 = (code % 80) * 9, y0 = (code / 80) * 16;
    bool repeats = code >= 0xC0 && code <= 0xDF;
    for (int line = 0; line < 16; ++line) {
      const uint32_t* row = &frame.pixels[(y0 + line) * 720 + x0];
      for (int k = 0; k < 8; ++k)
        ASSERT_EQ(row[k], (glyph[line] & (0x80 >> k)) ? fg : bg) << code << " " << line;
      ASSERT_EQ(row[8], repeats && (glyph[line] & 1) ? fg : bg) << "code " << code;
    }
  }
}

TEST_F(VgaTest, BlinkingHidesTheForegroundAndLimitsTheBackground) {
  PutText(0, 0, 0xDB, 0x97);  // full block, light grey on blue, blinking
  PutText(0, 1, ' ', 0xF0);   // background 15 shows as 7 while blinking is enabled
  uint32_t grey = Rgb(vga::ShownColour(7)), blue = Rgb(vga::ShownColour(1));
  vga::Render(frame, true);
  EXPECT_EQ(frame.pixels[4 * 720 + 3], grey);
  EXPECT_EQ(frame.pixels[4 * 720 + 9], grey);
  vga::Render(frame, false);
  EXPECT_EQ(frame.pixels[4 * 720 + 3], blue);

  Attribute(0x10, 0x04);  // blinking off: bit 7 selects bright backgrounds
  vga::Render(frame, false);
  EXPECT_EQ(frame.pixels[4 * 720 + 3], grey);
  EXPECT_EQ(frame.pixels[4 * 720 + 9], Rgb(vga::ShownColour(15)));
}

TEST_F(VgaTest, CursorShowsInTheShapeLastSetAndBlinks) {
  PutText(2, 3, ' ', 0x1E);
  pc::Poke(pc::kBiosDataSegment, pc::kCursorPosition, 3);
  pc::Poke(pc::kBiosDataSegment, pc::kCursorPosition + 1, 2);
  uint32_t fg = Rgb(vga::ShownColour(14));
  auto litLines = [&](bool blinkOn) {
    vga::Render(frame, blinkOn);
    std::vector<int> lines;
    for (int line = 0; line < 16; ++line) {
      bool lit = true;
      for (int k = 0; k < 9; ++k) lit = lit && frame.pixels[(32 + line) * 720 + 27 + k] == fg;
      if (lit) lines.push_back(line);
    }
    return lines;
  };
  struct Case {
    uint16_t cx;
    std::vector<int> lines;
  } cases[] = {
      {0x0607, {13, 14}},  // the mode's default underline
      {0x0708, {13, 14}},  // the CGA-style underline, scaled into the 16-line cell
      {0x000F, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
      {0xFFFF, {}},
      {0x2007, {}},
      {0x0706, {}},
  };
  for (const Case& c : cases) {
    pc::bios::SetCursorShape(c.cx);
    EXPECT_EQ(vga::CursorShown(), !c.lines.empty()) << std::hex << c.cx;
    EXPECT_EQ(litLines(true), c.lines) << std::hex << c.cx;
    EXPECT_TRUE(litLines(false).empty()) << std::hex << c.cx;
  }
}

TEST_F(VgaTest, RenderingTheChangedLinesAgainGivesTheWholePicture) {
  vga::SetMode(0x12);
  for (int y = 0; y < 480; y += 7) vga::SetPixel((y * 13) % 640, y, uint8_t(y % 16));
  vga::Render(frame, true);
  vga::SetPixel(5, 10, 12);
  pc::Poke(pc::kVideoSegment, 80 * 300 + 40, 0xFF);  // planes 0..3 through the map mask
  vga::RenderLines(frame, 10, 1);
  vga::RenderLines(frame, 300, 1);
  vga::Frame whole;
  vga::Render(whole, true);
  EXPECT_EQ(frame.pixels, whole.pixels);

  // Lines outside the picture are left alone; text mode is not drawn by lines.
  vga::RenderLines(frame, -5, 3);
  vga::RenderLines(frame, 479, 10);
  EXPECT_EQ(frame.pixels, whole.pixels);
  vga::SetMode(0x03);
  vga::RenderLines(frame, 0, 480);
  EXPECT_EQ(frame.pixels, whole.pixels);
}

}  // namespace
