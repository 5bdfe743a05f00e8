// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/keyboard.h"

#include <gtest/gtest.h>

#include "platform/crt.h"
#include "host/attach.h"
#include "platform/host.h"
#include "platform/memory.h"

namespace {

namespace kb = pc::keyboard;

constexpr uint8_t kShift = 0x02, kCtrl = 0x04, kAlt = 0x08, kNum = 0x20, kCaps = 0x40;

class KeyboardTest : public testing::Test {
 protected:
  void SetUp() override {
    host::Settings s;
    s.clock = host::Options::Clock::kVirtual;
    host::PowerOn(s);
  }
  static uint8_t Status() { return pc::Peek(pc::kBiosDataSegment, pc::kKeyboardStatus); }
};

struct Case {
  const char* what;
  uint8_t scan;
  bool extended;
  uint8_t status;
  uint16_t word;
};

TEST_F(KeyboardTest, TranslatesUnderTheStatusByte) {
  const Case cases[] = {
      {"a", 0x1E, false, 0, 0x1E61},
      {"Shift-a", 0x1E, false, kShift, 0x1E41},
      {"Caps a", 0x1E, false, kCaps, 0x1E41},
      {"Caps Shift-a", 0x1E, false, kCaps | kShift, 0x1E61},
      {"Ctrl-a", 0x1E, false, kCtrl, 0x1E01},
      {"Ctrl-s", 0x1F, false, kCtrl, 0x1F13},
      {"Ctrl-z", 0x2C, false, kCtrl, 0x2C1A},
      {"Alt-a", 0x1E, false, kAlt, 0x1E00},
      {"Caps 1", 0x02, false, kCaps, 0x0231},
      {"Shift-1", 0x02, false, kShift, 0x0221},
      {"Shift-/", 0x35, false, kShift, 0x353F},
      {"Enter", kb::kEnter, false, 0, 0x1C0D},
      {"Esc", kb::kEsc, false, 0, 0x011B},
      {"Backspace", kb::kBackspace, false, 0, 0x0E08},
      {"Tab", kb::kTab, false, 0, 0x0F09},
      {"Shift-Tab", kb::kTab, false, kShift, 0x0F00},
      {"Space", kb::kSpace, false, 0, 0x3920},
      {"F1", kb::kF1, false, 0, 0x3B00},
      {"Shift-F1", kb::kF1, false, kShift, 0x5400},
      {"F10", kb::kF10, false, 0, 0x4400},
      {"F12", kb::kF12, false, 0, 0x8600},
      {"grey Up", kb::kUp, true, 0, 0x4800},
      {"grey Up, Num Lock", kb::kUp, true, kNum, 0x4800},
      {"grey Del", kb::kDelete, true, kNum, 0x5300},
      {"Ctrl-grey Home", kb::kHome, true, kCtrl, 0x7700},
      {"KP8", kb::kKeypad8, false, 0, 0x4800},
      {"KP8, Num Lock", kb::kKeypad8, false, kNum, 0x4838},
      {"Shift-KP8, Num Lock", kb::kKeypad8, false, kNum | kShift, 0x4800},
      {"Shift-KP8", kb::kKeypad8, false, kShift, 0x4838},
      {"KP0, Num Lock", kb::kKeypad0, false, kNum, 0x5230},
      {"KP., Num Lock", kb::kKeypadPoint, false, kNum, 0x532E},
      {"KP5", kb::kKeypad5, false, 0, 0},
      {"KP5, Num Lock", kb::kKeypad5, false, kNum, 0x4C35},
      {"KP+", kb::kKeypadPlus, false, 0, 0x4E2B},
      {"KP-", kb::kKeypadMinus, false, kNum, 0x4A2D},
      {"KP*", kb::kKeypadStar, false, 0, 0x372A},
      {"KP/", kb::kKeypadSlash, true, 0, 0x352F},
      {"KPEnter", kb::kKeypadEnter, true, 0, 0x1C0D},
  };
  for (const Case& c : cases)
    EXPECT_EQ(kb::TranslateKey(c.scan, c.extended, c.status), c.word) << c.what;
}

TEST_F(KeyboardTest, FindsTheKeyOfEveryPrintableCharacter) {
  for (int ch = 32; ch <= 126; ++ch) {
    uint8_t scan = 0;
    bool shift = false;
    ASSERT_TRUE(kb::KeyForCharacter(static_cast<uint8_t>(ch), scan, shift)) << ch;
    uint16_t word = kb::TranslateKey(scan, false, shift ? kShift : 0);
    EXPECT_EQ(word, scan << 8 | ch) << ch;
  }
  uint8_t scan;
  bool shift;
  EXPECT_FALSE(kb::KeyForCharacter(132, scan, shift));
}

// Ctrl and Alt each have a key on both sides: the status byte holds them
// while either is down, whichever goes up first.
TEST_F(KeyboardTest, CtrlAndAltStayHeldWhileEitherKeyOfThePairIsDown) {
  struct Pair {
    uint8_t scan, bit;
    uint16_t aWord;  // what the A key gives while it is held
  };
  for (const Pair& p : {Pair{kb::kCtrl, kCtrl, 0x1E01}, Pair{kb::kAlt, kAlt, 0x1E00}}) {
    for (bool rightFirst : {false, true}) {
      SCOPED_TRACE(testing::Message()
                   << "scan " << int(p.scan) << (rightFirst ? ", right first" : ""));
      kb::KeyDown(p.scan, rightFirst);
      kb::KeyDown(p.scan, !rightFirst);
      kb::KeyUp(p.scan, !rightFirst);  // tapped
      EXPECT_EQ(Status(), p.bit);
      kb::KeyDown(0x1E);
      kb::KeyUp(0x1E);
      EXPECT_EQ(kb::PopWord(), p.aWord);
      kb::KeyUp(p.scan, rightFirst);
      EXPECT_EQ(Status(), 0);
      kb::KeyDown(0x1E);
      EXPECT_EQ(kb::PopWord(), 0x1E61);
    }
  }
  // Typing a character keeps what is held on each side.
  kb::KeyDown(kb::kCtrl, true);
  kb::TypeUsCharacter('a');
  EXPECT_EQ(kb::PopWord(), 0x1E61);
  EXPECT_EQ(Status(), kCtrl);
  kb::KeyUp(kb::kCtrl, true);
  EXPECT_EQ(Status(), 0);
}

TEST_F(KeyboardTest, ModifierAndLockKeysKeepTheStatusByte) {
  kb::KeyDown(kb::kLeftShift);
  EXPECT_EQ(Status(), 0x02);
  kb::KeyDown(0x1E);
  kb::KeyUp(0x1E);
  kb::KeyUp(kb::kLeftShift);
  kb::KeyDown(kb::kRightShift);
  kb::KeyDown(kb::kCtrl);
  kb::KeyDown(kb::kAlt, true);
  EXPECT_EQ(Status(), 0x01 | kCtrl | kAlt);
  kb::KeyUp(kb::kRightShift);
  kb::KeyUp(kb::kCtrl);
  kb::KeyUp(kb::kAlt, true);
  EXPECT_EQ(Status(), 0);

  kb::KeyDown(kb::kNumLock);
  kb::KeyUp(kb::kNumLock);
  kb::KeyDown(kb::kCapsLock);
  kb::KeyDown(kb::kScrollLock);
  EXPECT_EQ(Status(), kNum | kCaps | 0x10);
  kb::KeyDown(kb::kKeypad7);
  kb::KeyDown(kb::kNumLock);
  kb::KeyDown(kb::kKeypad7);
  kb::KeyDown(kb::kInsert, true);  // Insert also toggles its bit
  EXPECT_EQ(Status(), kCaps | 0x10 | 0x80);

  EXPECT_EQ(kb::PopWord(), 0x1E41);
  EXPECT_EQ(kb::PopWord(), 0x4737);
  EXPECT_EQ(kb::PopWord(), 0x4700);
  EXPECT_EQ(kb::PopWord(), 0x5200);
  EXPECT_TRUE(kb::BufferEmpty());
}

TEST_F(KeyboardTest, TypesGermanLettersWithTheirKeys) {
  const std::pair<uint8_t, uint16_t> cases[] = {
      {132, 0x2884}, {142, 0x288E}, {148, 0x2794}, {153, 0x2799},
      {129, 0x1A81}, {154, 0x1A9A}, {225, 0x0CE1},
  };
  for (auto [ch, word] : cases) {
    kb::TypeCharacter(ch);
    EXPECT_EQ(kb::PopWord(), word) << int{ch};
  }
}

TEST_F(KeyboardTest, RingBufferHoldsFifteenKeysAndWraps) {
  EXPECT_TRUE(kb::BufferEmpty());
  EXPECT_EQ(kb::PopWord(), 0);
  for (int round = 0; round < 3; ++round) {  // start at other places of the ring
    for (int i = 0; i < 15; ++i) ASSERT_TRUE(kb::PushWord(static_cast<uint16_t>(0x100 + i)));
    EXPECT_FALSE(kb::PushWord(0x1234));
    EXPECT_EQ(kb::Buffered(), 15);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(kb::PopWord(), 0x100 + i);
    EXPECT_TRUE(kb::BufferEmpty());
    kb::PushWord(0x4100);
    kb::PopWord();
  }
}

TEST_F(KeyboardTest, HeadSetToTailEmptiesTheBuffer) {
  kb::PushWord(0x1E61);
  kb::PushWord(0x3062);
  pc::PokeW(pc::kBiosDataSegment, pc::kKeyboardHead,
            pc::PeekW(pc::kBiosDataSegment, pc::kKeyboardTail));
  EXPECT_TRUE(kb::BufferEmpty());
  EXPECT_EQ(kb::Buffered(), 0);
  EXPECT_FALSE(pc::crt::KeyPressed());
}

TEST_F(KeyboardTest, DamagedPointersDoNotLeaveTheBuffer) {
  pc::PokeW(pc::kBiosDataSegment, pc::kKeyboardHead, 0x1234);
  pc::PokeW(pc::kBiosDataSegment, pc::kKeyboardTail, 0x0033);
  EXPECT_TRUE(kb::PushWord(0x1E61));
  EXPECT_EQ(kb::PopWord(), 0x1E61);
  EXPECT_EQ(pc::Peek(pc::kBiosDataSegment, pc::kKeyboardStatus), 0);  // nothing overwritten
}

TEST_F(KeyboardTest, ConsoleReadsKeysWithoutCharacterAsZeroThenScanCode) {
  kb::PushWord(0x4800);  // Up
  kb::PushWord(0x1E61);  // a
  kb::PushWord(0x0300);  // Ctrl-2: NUL with a scan code
  EXPECT_EQ(pc::crt::ReadKey(), 0);
  EXPECT_TRUE(pc::crt::KeyPressed());  // the scan code is still to come
  EXPECT_EQ(pc::crt::ReadKey(), 72);
  EXPECT_EQ(pc::crt::ReadKey(), 'a');
  EXPECT_EQ(pc::crt::ReadKey(), 0);
  EXPECT_EQ(pc::crt::ReadKey(), 3);
  EXPECT_FALSE(pc::crt::KeyPressed());
}

}  // namespace

namespace {

// A character typed on the host arrives as itself whatever modifiers the
// host held for it (AltGr for @, Shift for !, Caps Lock on), and the status
// byte is as it was afterwards.
TEST_F(KeyboardTest, TypedCharactersArriveAsThemselvesUnderAnyModifiers) {
  struct Typed {
    uint8_t status;
    uint8_t ch;
    uint16_t word;
  };
  const Typed cases[] = {
      {0, 'a', 0x1E61},      {0, 'A', 0x1E41}, {kCaps, 'a', 0x1E61},        {kCaps, 'A', 0x1E41},
      {kShift, '1', 0x0231}, {0, '!', 0x0221}, {kCtrl | kAlt, '@', 0x0340}, {kShift, '/', 0x352F},
  };
  for (const Typed& c : cases) {
    pc::Poke(pc::kBiosDataSegment, pc::kKeyboardStatus, c.status);
    kb::TypeUsCharacter(c.ch);
    EXPECT_EQ(kb::PopWord(), c.word) << c.ch << " under status " << int(c.status);
    EXPECT_TRUE(kb::BufferEmpty()) << c.ch;
    EXPECT_EQ(Status(), c.status) << c.ch;
  }
}

}  // namespace
