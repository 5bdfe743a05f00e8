// SPDX-License-Identifier: GPL-2.0-or-later
#include "support/trace.h"
#include "platform/memory.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/bios.h"
#include "host/attach.h"
#include "platform/host.h"
#include "platform/machine.h"
#include "platform/trace.h"
#include "platform/vga.h"
#include "support/headless.h"

namespace {

class MemoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::Settings s;
    s.clock = host::Options::Clock::kVirtual;
    host::PowerOn(s);
  }
};

TEST_F(MemoryTest, RomHoldsTheEightByEightPatternsOfTheFirstHalf) {
  for (int code = 0; code < 128; ++code) {
    const uint8_t* glyph = pc::bios::Glyph8x8(static_cast<uint8_t>(code));
    for (int r = 0; r < 8; ++r) {
      uint16_t offset = static_cast<uint16_t>(pc::kRomFontOffset + 8 * code + r);
      ASSERT_EQ(pc::Peek(pc::kRomFontSegment, offset), glyph[r]) << "code " << code;
      // FF00h:0A6Eh is the same memory.
      ASSERT_EQ(pc::Peek(0xFF00, static_cast<uint16_t>(0x0A6E + 8 * code + r)), glyph[r]);
    }
  }
  // The font is real: 'A' has pixels.
  int bits = 0;
  for (int r = 0; r < 8; ++r)
    bits += pc::Peek(pc::kRomFontSegment, pc::kRomFontOffset + 8 * 'A' + r);
  EXPECT_GT(bits, 0);
}

TEST_F(MemoryTest, ScreenColumnsReadEightyInBothModes) {
  for (uint8_t mode : {0x12, 0x03}) {
    pc::vga::SetMode(mode);
    EXPECT_EQ(pc::PeekW(pc::kBiosDataSegment, pc::kScreenColumns), 80) << int(mode);
    EXPECT_EQ(pc::Peek(pc::kBiosDataSegment, pc::kVideoMode), mode);
  }
}

TEST_F(MemoryTest, VideoWindowGoesThroughTheGraphicsController) {
  pc::vga::SetMode(0x12);
  pc::Poke(pc::kVideoSegment, 0x1234, 0xA5);  // write mode 0, all planes enabled
  for (int p = 0; p < 4; ++p) EXPECT_EQ(pc::vga::Plane(p)[0x1234], 0xA5);
  EXPECT_EQ(pc::Ram()[0xA1234], 0) << "the window is not RAM";
  pc::vga::Plane(2)[0x10] = 0x3C;
  pc::PortOutW(0x3CE, 0x0204);  // read map select: plane 2
  EXPECT_EQ(pc::Peek(pc::kVideoSegment, 0x10), 0x3C);
}

TEST_F(MemoryTest, WordsAreLittleEndianAndPortWordsSplit) {
  pc::PokeW(0x2000, 0x0010, 0xBEEF);
  EXPECT_EQ(pc::Peek(0x2000, 0x0010), 0xEF);
  EXPECT_EQ(pc::Peek(0x2000, 0x0011), 0xBE);
  EXPECT_EQ(pc::PeekW(0x2001, 0x0000), 0xBEEF) << "segment:offset aliasing";

  pc::PortOutW(0x3CE, 0x0105);
  EXPECT_EQ(pc::PortIn(0x3CE), 0x05);
  EXPECT_EQ(pc::PortIn(0x3CF), 0x01);

  pc::PortOut(0x378, 0x55);  // no such device: ignored
  EXPECT_EQ(pc::PortIn(0x378), 0xFF);
}

// A port no device answers is counted and traced, inside the VGA's range as
// outside it; the ports the devices answer leave no trace.
TEST_F(MemoryTest, UnhandledPortsAreCountedAndTraced) {
  std::string path = testing_support::TempDir("memory-ports") + "/trace.jsonl";
  testing_support::OpenTrace(path);
  pc::PortOut(0x3CE, 0x05);  // handled: the graphics controller
  pc::PortIn(0x3DA);
  pc::PortOut(0x378, 0x55);            // the parallel port's data: no device here
  EXPECT_EQ(pc::PortIn(0x3CD), 0xFF);  // a VGA port this adapter lacks
  pc::PortOut(0x3DA, 0x01);            // input status is read-only
  pc::trace::Close();
  EXPECT_EQ(pc::CurrentMachine().ports.reads, 1u);
  EXPECT_EQ(pc::CurrentMachine().ports.writes, 2u);
  auto lines = testing_support::ReadJsonLines(path);
  ASSERT_EQ(lines.size(), 3u);
  struct Expected {
    const char* dir;
    int port, value, count;
  } expected[] = {{"out", 0x378, 0x55, 1}, {"in", 0x3CD, 0xFF, 2}, {"out", 0x3DA, 0x01, 3}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(lines[i]["op"], "port");
    EXPECT_EQ(lines[i]["dir"], expected[i].dir);
    EXPECT_EQ(lines[i]["port"], expected[i].port);
    EXPECT_EQ(lines[i]["value"], expected[i].value);
    EXPECT_EQ(lines[i]["count"], expected[i].count);
  }
}

TEST_F(MemoryTest, OnlyShownMemoryCountsAsAChange) {
  uint64_t before = pc::vga::ChangeCount();
  pc::Poke(0x1000, 0, 1);
  EXPECT_EQ(pc::vga::ChangeCount(), before);
  pc::Poke(pc::kTextSegment, 0x0F9F, 0x1E);
  EXPECT_GT(pc::vga::ChangeCount(), before);
  before = pc::vga::ChangeCount();
  pc::Poke(pc::kBiosDataSegment, pc::kCursorPosition, 5);
  EXPECT_GT(pc::vga::ChangeCount(), before) << "the cursor moved";
}

// A device answers the ports and the memory it registered, on its machine only.
uint8_t lastOut = 0;
uint32_t lastWrite = 0;

TEST_F(MemoryTest, DevicesAnswerWhatTheyRegisteredOnTheirMachine) {
  EXPECT_EQ(pc::PortIn(0x300), 0xFF);  // nobody's
  pc::AddPortDevice({0x300, 0x301, [](uint16_t port) { return static_cast<uint8_t>(port + 1); },
                     [](uint16_t, uint8_t value) { lastOut = value; }});
  pc::AddMemoryDevice({0xD0000, 0xD0010,
                       [](uint32_t offset) { return static_cast<uint8_t>(offset); },
                       [](uint32_t offset, uint8_t value) { lastWrite = offset << 8 | value; }});
  EXPECT_EQ(pc::PortIn(0x301), 0x02);
  pc::PortOut(0x300, 7);
  EXPECT_EQ(lastOut, 7);
  pc::PortOut(0x302, 9);  // past the device
  EXPECT_EQ(lastOut, 7);
  EXPECT_EQ(pc::Peek(0xD000, 0x000F), 0x0F);
  EXPECT_EQ(pc::Peek(0xD001, 0), 0);  // RAM again
  pc::Poke(0xD000, 3, 9);
  EXPECT_EQ(lastWrite, 0x309u);
  EXPECT_EQ(pc::Ram()[0xD0003], 0);

  pc::PowerOn(pc::CurrentConfig(), {});
  EXPECT_EQ(pc::PortIn(0x301), 0xFF);
  pc::Poke(0xD000, 3, 9);
  EXPECT_EQ(pc::Peek(0xD000, 3), 9);
}

}  // namespace
