// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/headless/headless.h"
#include "platform/bios.h"
#include "platform/graph.h"
#include "host/attach.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/memory.h"
#include "platform/mouse_host.h"
#include "platform/vga.h"
#include "support/pc.h"
#include "toolkit/draw.h"
#include "toolkit/mouse.h"
#include "zechomat/calculator/calculator.h"
#include "zechomat/calculator/engine.h"
#include "zechomat/calculator/keypad.h"
#include "zechomat/shell/status.h"

namespace g = pc::graph;
namespace kb = pc::keyboard;

namespace {

int At(int x, int y) { return pc::vga::GetPixel(x, y); }

std::vector<uint8_t> Screen() {
  std::vector<uint8_t> all;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) all.push_back(pc::vga::GetPixel(x, y));
  return all;
}

// Whether the 8 x 8 glyph of `code` is drawn in `colour` with its top left at
// (x, y): every set bit in that colour, every clear bit not.
bool GlyphAt(int x, int y, unsigned char code, int colour) {
  const uint8_t* rows = pc::bios::Glyph8x8(code);
  for (int r = 0; r < 8; ++r)
    for (int k = 0; k < 8; ++k)
      if (((rows[r] & (0x80 >> k)) != 0) != (At(x + k, y + r) == colour)) return false;
  return true;
}

class CalculatorWindow : public testing::Test {
 protected:
  void SetUp() override {
    host::Settings s;
    ASSERT_TRUE(testing_support::PowerOnInGraphics(s));
    StartToolkit();
    MouseReset();
    MouseSetRange(0, 0, 639, 479);
    MouseShow();
    // A poll that finds no more input ends the test instead of hanging it.
    UseScript("wait 100000\n");
  }
  void TearDown() override { pc::SetHost(nullptr); }

  void UseScript(const std::string& script) {
    host::Settings s;
    s.clock = host::Options::Clock::kVirtual;
    std::string error;
    host_ = MakeTestHost(s, script, error);
    ASSERT_TRUE(host_) << error;
    pc::SetHost(host_.get());
  }

  // A screen of stripes in all colours, so that restoring shows.
  static void Stripes() {
    for (int x = 0; x < 640; x += 3) {
      g::SetFillStyle(g::SolidFill, (x / 3) % 16);
      g::Bar(x, 0, x + 2, 444);
    }
  }

  std::unique_ptr<pc::Host> host_;
};

struct Pixel {
  int dx, dy, colour;
};

class DrawCalculatorAt : public CalculatorWindow,
                         public testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(DrawCalculatorAt, DrawsEveryPart) {
  auto [x, y] = GetParam();
  g::SetFillStyle(g::SolidFill, 5);
  g::Bar(0, 0, 639, 479);
  DrawCalculator(static_cast<int16_t>(x), static_cast<int16_t>(y));
  const std::vector<Pixel> pixels = {
      // Shadows: left and below, the top-left corner and the right of the bottom stay.
      {2, 100, 0},
      {0, 5, 0},
      {2, 4, 5},
      {100, 218, 0},
      {165, 220, 0},
      {168, 218, 5},
      {176, 100, 5},
      {2, 221, 5},
      // Body: raised, fill 8.
      {5, 0, 7},
      {170, 0, 7},
      {170, 214, 7},
      {5, 1, 0},
      {5, 215, 0},
      {169, 215, 0},
      {100, 50, 8},
      // Grille: odd rows from y + 17 to y + 45, seen beside the display frame.
      {7, 17, 0},
      {6, 17, 8},
      {10, 18, 8},
      {10, 31, 0},
      {165, 45, 0},
      {165, 46, 8},
      {10, 47, 8},
      {10, 16, 8},
      {160, 29, 0},
      // Display frame raised in 6, display window sunken in 0.
      {20, 15, 7},
      {155, 45, 7},
      {20, 45, 0},
      {22, 30, 6},
      {152, 17, 6},
      {25, 20, 0},
      {150, 40, 0},
      {25, 21, 7},
      {25, 40, 7},
      {149, 40, 7},
      {60, 30, 0},
      // Keys: fills and bevels; "0" two columns wide, "=" two rows high.
      {22, 62, 14},
      {20, 60, 7},
      {85, 75, 7},
      {20, 75, 0},
      {92, 62, 6},
      {22, 82, 14},
      {57, 82, 6},
      {127, 82, 6},
      {22, 107, 8},
      {127, 107, 6},
      {22, 182, 8},
      {84, 199, 8},
      {85, 180, 7},
      {20, 200, 0},
      {84, 200, 0},
      {127, 157, 6},
      {153, 198, 6},
      {155, 155, 7},
      {125, 200, 0},
      {154, 200, 0},
      // Gaps between keys show the body.
      {52, 110, 8},
      {100, 127, 8},
      {100, 77, 8},
      {122, 190, 8}};
  for (const Pixel& p : pixels)
    EXPECT_EQ(At(x + p.dx, y + p.dy), p.colour) << "at +" << p.dx << ", +" << p.dy;

  // Captions centred, black, with a light shadow one pixel up and right.
  EXPECT_TRUE(GlyphAt(x + 136, y + 87, 246, 0));  // divide
  EXPECT_TRUE(GlyphAt(x + 48, y + 187, '0', 0));
  EXPECT_TRUE(GlyphAt(x + 136, y + 174, '=', 0));
  EXPECT_TRUE(GlyphAt(x + 101, y + 187, ',', 0));
  EXPECT_TRUE(GlyphAt(x + 24, y + 64, 'E', 0));  // "ESC=OFF"
  // The shadow's top row is one above the caption's.
  const uint8_t* zero = pc::bios::Glyph8x8('0');
  for (int k = 0; k < 8; ++k)
    if (zero[0] & (0x80 >> k)) {
      EXPECT_EQ(At(x + 49 + k, y + 186), 7);
    }
}

INSTANTIATE_TEST_SUITE_P(Corners, DrawCalculatorAt,
                         testing::Values(std::pair{100, 150}, std::pair{70, 40},
                                         std::pair{461, 257}));

TEST_F(CalculatorWindow, DisplayClearsItsAreaAndWritesInColour14) {
  const int x = 70, y = 40;
  DrawCalculator(x, y);
  ShowCalculatorDisplay(x, y, "888888888888");
  ShowCalculatorDisplay(x, y, "1");
  EXPECT_TRUE(GlyphAt(x + 45, y + 26, '1', 14));
  EXPECT_TRUE(GlyphAt(x + 53, y + 26, ' ', 14));  // the old text is gone
  for (int px = x + 26; px <= x + 149; ++px) {
    EXPECT_EQ(At(px, y + 21), 0);
    EXPECT_EQ(At(px, y + 39), 0);
  }
  // The window's sunken edges stay.
  EXPECT_EQ(At(x + 25, y + 30), 7);
  EXPECT_EQ(At(x + 150, y + 30), 0);
  EXPECT_TRUE(pc::mouse::PointerVisible());

  // Twelve characters end at x + 140.
  ShowCalculatorDisplay(x, y, "-333.3333333");
  EXPECT_TRUE(GlyphAt(x + 133, y + 26, '3', 14));
}

TEST_F(CalculatorWindow, MarkingRedrawsOnlyTheBevel) {
  const int x = 100, y = 150;
  DrawCalculator(x, y);
  std::vector<uint8_t> raised = Screen();
  MarkCalculatorKey(x, y, true, '5');
  // "5" is (x + 55, y + 130)-(x + 85, y + 150): sunken now.
  EXPECT_EQ(At(x + 70, y + 130), 0);
  EXPECT_EQ(At(x + 85, y + 140), 0);
  EXPECT_EQ(At(x + 55, y + 140), 7);
  EXPECT_EQ(At(x + 70, y + 150), 7);
  EXPECT_EQ(At(x + 60, y + 135), 8);
  EXPECT_TRUE(GlyphAt(x + 66, y + 137, '5', 0));
  MarkCalculatorKey(x, y, false, '5');
  EXPECT_EQ(Screen(), raised);

  for (char key : {'C', 'E'}) {
    MarkCalculatorKey(x, y, true, key);
    EXPECT_EQ(Screen(), raised) << key;
  }
  EXPECT_TRUE(pc::mouse::PointerVisible());
}

struct CharCase {
  std::vector<uint16_t> words;  // as the keyboard puts them into the buffer
  char key;                     // the first key read; '9' when the words give none
};

class KeyboardTable : public CalculatorWindow, public testing::WithParamInterface<CharCase> {};

TEST_P(KeyboardTable, GivesKey) {
  for (uint16_t word : GetParam().words) ASSERT_TRUE(kb::PushWord(word));
  ASSERT_TRUE(kb::PushWord(0x0A39));  // '9' ends every case
  EXPECT_EQ(ReadCalculatorKey(100, 150), GetParam().key);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyboardTable,
    testing::Values(CharCase{{0x1C0D}, '='}, CharCase{{0x0D3D}, '9'}, CharCase{{0x342E}, '.'},
                    CharCase{{0x332C}, '.'}, CharCase{{0x5300}, '9'}, CharCase{{0x2247}, '/'},
                    CharCase{{0x2267}, '/'}, CharCase{{0x352F}, '/'}, CharCase{{0x1950}, 'P'},
                    CharCase{{0x1970}, 'P'}, CharCase{{0x0625}, 'P'}, CharCase{{0x2E43}, 'C'},
                    CharCase{{0x2E63}, 'C'}, CharCase{{0x011B}, 'E'}, CharCase{{0x0E08}, '<'},
                    CharCase{{0x333C}, '9'}, CharCase{{0x0D2B}, '+'}, CharCase{{0x0C2D}, '-'},
                    CharCase{{0x372A}, '*'}, CharCase{{0x0B30}, '0'}, CharCase{{0x0231}, '1'},
                    CharCase{{0x1E61}, '9'}, CharCase{{0x1265}, '9'},
                    // Keys without a character: 0, then the scan code as a character.
                    CharCase{{0x5000}, 'P'},    // cursor down
                    CharCase{{0x4700}, '/'},    // Home
                    CharCase{{0x4300}, 'C'},    // F9
                    CharCase{{0x4800}, '9'},    // cursor up: "H"
                    CharCase{{0x4B00}, '9'},    // cursor left: "K"
                    CharCase{{0x3D00}, '9'},    // F3: "="
                    CharCase{{0x8400}, '9'}));  // Ctrl-PgUp: 84h

struct ClickCase {
  int dx, dy;
  char key;  // kNoKey: the click gives nothing
};

class MouseHits : public CalculatorWindow, public testing::WithParamInterface<ClickCase> {};

TEST_P(MouseHits, LeftClick) {
  const int x = 100, y = 150;
  UseScript("click " + std::to_string(x + GetParam().dx) + " " + std::to_string(y + GetParam().dy) +
            "\nkey 9\nwait 100000\n");
  char expected = GetParam().key == kNoKey ? '9' : GetParam().key;
  EXPECT_EQ(ReadCalculatorKey(x, y), expected);
}

INSTANTIATE_TEST_SUITE_P(Rectangles, MouseHits,
                         testing::Values(ClickCase{20, 180, '0'}, ClickCase{85, 200, '0'},
                                         ClickCase{52, 190, '0'}, ClickCase{86, 190, kNoKey},
                                         ClickCase{125, 155, '='}, ClickCase{155, 200, '='},
                                         ClickCase{140, 178, '='}, ClickCase{51, 115, kNoKey},
                                         ClickCase{100, 126, kNoKey}, ClickCase{52, 77, kNoKey},
                                         ClickCase{20, 60, 'E'}, ClickCase{155, 75, '<'},
                                         ClickCase{140, 90, '/'}, ClickCase{105, 190, '.'},
                                         ClickCase{5, 5, kNoKey}));

TEST_F(CalculatorWindow, ClicksReplaceKeysOfTheSamePass) {
  const int x = 100, y = 150;
  ASSERT_TRUE(kb::PushWord(0x0635));     // '5'
  pc::mouse::HostMove(x + 30, y + 110);  // on "7"
  pc::mouse::HostButton(0, true);
  pc::mouse::HostButton(0, false);
  EXPECT_EQ(ReadCalculatorKey(x, y), '7');

  ASSERT_TRUE(kb::PushWord(0x0635));
  pc::mouse::HostButton(0, true);
  pc::mouse::HostButton(0, false);
  pc::mouse::HostButton(1, true);
  pc::mouse::HostButton(1, false);
  EXPECT_EQ(ReadCalculatorKey(x, y), 'E');
}

TEST_F(CalculatorWindow, WithoutAMouseTheMouseCallsDoNothing) {
  MouseModule().MousePresent = false;
  pc::mouse::HostButton(0, true);
  pc::mouse::HostButton(0, false);
  EXPECT_EQ(CalcMouseReleases(0), 0);
  EXPECT_FALSE(CalcMouseInRect(0, 0, 639, 479));
  CalcMouseHide();
  EXPECT_TRUE(pc::mouse::PointerVisible());
  CalcMouseSetRange(10, 10, 20, 20);
  int x1, y1, x2, y2;
  pc::mouse::Range(x1, y1, x2, y2);
  EXPECT_EQ(x2, 639);
  MouseModule().MousePresent = true;
  EXPECT_EQ(CalcMouseReleases(0), 1);
}

TEST_F(CalculatorWindow, MouseInRectComparesUnsigned) {
  pc::mouse::HostMove(10, 10);
  EXPECT_TRUE(CalcMouseInRect(10, 10, 10, 10));
  EXPECT_FALSE(CalcMouseInRect(-5, 0, 20, 20));  // -5 is 65531
  EXPECT_FALSE(CalcMouseInRect(11, 0, 20, 20));
}

TEST_F(CalculatorWindow, OpenRestoresTheScreenAndTheKeyboardStatus) {
  Stripes();
  ShowHelpBar("XC  ");
  ShowStatus("");
  std::vector<uint8_t> before = Screen();
  // Num Lock off: the keypad would give cursor keys (KP2 = cursor down = Percent).
  pc::Poke(pc::kBiosDataSegment, pc::kKeyboardStatus, 0x00);
  UseScript("key KP1\nkey KP+\nkey KP2\nkey KPEnter\nkeys Esc 7 8\n");
  OpenCalculator(100, 150);

  EXPECT_EQ(EngineModule().Calc.Accumulator, 3);
  EXPECT_EQ(Screen(), before);
  EXPECT_EQ(pc::Peek(pc::kBiosDataSegment, pc::kKeyboardStatus), 0);
  EXPECT_TRUE(kb::BufferEmpty());
  int x1, y1, x2, y2;
  pc::mouse::Range(x1, y1, x2, y2);
  EXPECT_EQ((std::vector<int>{x1, y1, x2, y2}), (std::vector<int>{0, 0, 639, 479}));
  EXPECT_TRUE(pc::mouse::PointerVisible());
}

TEST_F(CalculatorWindow, OpenKeepsThePointerInsideTheKeysAndARightClickCloses) {
  // A right release left over from before the opening is discarded.
  pc::mouse::HostButton(1, true);
  pc::mouse::HostButton(1, false);
  UseScript("click 639 479\nwait 30\nclick 130 260\nwait 30\nrclick\n");
  OpenCalculator(100, 150);
  // The far corner is kept at (270, 360), outside the keys: nothing; then "7".
  EXPECT_EQ(EngineModule().Calc.Entry, "7");
  EXPECT_EQ(EngineModule().Calc.MarkedKey, '7');
}

}  // namespace
