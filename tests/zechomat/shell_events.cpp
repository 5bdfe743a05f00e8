// SPDX-License-Identifier: GPL-2.0-or-later
// The event reader: keys, buttons, the hover help; FlushKeyboard.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/attach.h"
#include "host/headless/headless.h"
#include "platform/graph.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/memory.h"
#include "platform/mouse_host.h"
#include "platform/trace.h"
#include "support/headless.h"
#include "support/pc.h"
#include "support/trace.h"
#include "toolkit/mouse.h"
#include "zechomat/app/toolbar.h"
#include "zechomat/screen_test.h"
#include "zechomat/shell/events.h"
#include "zechomat/shell/status.h"

namespace g = pc::graph;

namespace {

class ReadEventTest : public testing::Test {
 protected:
  void Start(bool mouse = true) {
    host::Settings s;
    s.clock = host::Options::Clock::kVirtual;
    s.mouse = mouse;
    ASSERT_TRUE(testing_support::PowerOnInGraphics(s));
    MouseReset();
    MouseShow();
    // The main screen's hints, as the program's start sets them.
    EventsModule().ShowHoverHint = ShowToolbarHint;
    tracePath_ = testing_support::TempDir("shell_events") + "/trace.jsonl";
    testing_support::OpenTrace(tracePath_);
  }
  void SetUp() override { Start(); }
  void TearDown() override {
    pc::SetHost(nullptr);
    pc::trace::Close();
  }

  // From now on the input comes from `script`. A short wait at its end lets
  // the pass that takes the last input finish; then ReadEvent throws
  // ScriptEnded when it waits.
  void Script(const std::string& script) {
    std::string error;
    host_ = MakeTestHost({}, script + "wait 100\n", error);
    ASSERT_TRUE(host_) << error;
    pc::SetHost(host_.get());
  }

  // The texts written into the status field so far.
  std::vector<std::string> StatusTexts() {
    pc::trace::Close();
    std::vector<std::string> out;
    for (const auto& t : screen_test::TracedTexts(tracePath_))
      if (t.y == 466 && t.colour == 0) out.push_back(t.text);
    return out;
  }

  std::string tracePath_;
  std::unique_ptr<pc::Host> host_;
};

uint16_t Word(uint8_t scan, uint8_t character) {
  return static_cast<uint16_t>(scan << 8 | character);
}

TEST_F(ReadEventTest, KeysMapToTheirEvents) {
  struct Case {
    uint16_t word;
    uint8_t event;
  } cases[] = {
      {Word(0x1C, 13), evEnter}, {Word(0x01, 27), evEscape},     {Word(72, 0), evUp},
      {Word(80, 0), evDown},     {Word(73, 0), evPageUp},        {Word(81, 0), evPageDown},
      {Word(0x24, 'J'), evYes},  {Word(0x24, 'j'), evYes},       {Word(0x31, 'N'), evNo},
      {Word(0x31, 'n'), evNo},   {Word(71, 0), evHome},          {Word(79, 0), evEnd},
      {Word(0x20, 4), evPrint},  {Word(0x13, 18), evCalculator}, {Word(0x25, 11), evCalendar},
      {Word(0x12, 5), evEdit},   {Word(68, 0), evIndex},         {Word(0x1F, 19), evSave},
      {Word(0x26, 12), evLoad},
  };
  for (const Case& c : cases) {
    Script("");
    pc::keyboard::PushWord(c.word);
    EXPECT_EQ(ReadEvent(), c.event) << std::hex << c.word;
  }
}

TEST_F(ReadEventTest, KeysWithoutAnEventAreTakenAndIgnored) {
  // A, 1, F1, F9, cursor left, Ctrl-A, character 200: nothing; then Enter.
  Script("key A\nkey 1\nkey F1\nkey F9\nkey Left\nkey Ctrl-A\nkey Enter\n");
  EXPECT_EQ(ReadEvent(), evEnter);
  EXPECT_TRUE(pc::keyboard::BufferEmpty());
}

TEST_F(ReadEventTest, OneKeyPerCallAndTheRestDiscarded) {
  Script("keys N J Enter Esc\n");
  EXPECT_EQ(ReadEvent(), evNo);
  EXPECT_TRUE(pc::keyboard::BufferEmpty());
  EXPECT_THROW(ReadEvent(), ScriptEnded);
}

TEST_F(ReadEventTest, Buttons) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, bool>> edges;  // button, down
    uint8_t event;                            // evNone: no event at all
  } cases[] = {
      {"left release", {{0, true}, {0, false}}, evClick},
      {"right release", {{1, true}, {1, false}}, evEscape},
      {"both released", {{0, true}, {0, false}, {1, true}, {1, false}}, evEscape},
      {"two clicks", {{0, true}, {0, false}, {0, true}, {0, false}}, evClick},
      {"left held", {{0, true}}, evHold},
      {"right held", {{1, true}}, evNone},
      {"both held", {{0, true}, {1, true}}, evNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start();
    Script("");
    for (auto [button, down] : c.edges) pc::mouse::HostButton(button, down);
    if (c.event == evNone) {
      EXPECT_THROW(ReadEvent(), ScriptEnded);
      continue;
    }
    EXPECT_EQ(ReadEvent(), c.event);
    // Releases are reported once; a held left button goes on holding.
    if (c.event == evHold)
      EXPECT_EQ(ReadEvent(), evHold);
    else
      EXPECT_THROW(ReadEvent(), ScriptEnded);
  }
}

TEST_F(ReadEventTest, AKeyWhileTheLeftButtonIsHeldIsAHold) {
  Script("");
  pc::mouse::HostButton(0, true);
  pc::keyboard::PushWord(Word(0x1C, 13));
  EXPECT_EQ(ReadEvent(), evHold);
  EXPECT_TRUE(pc::keyboard::BufferEmpty());
}

TEST_F(ReadEventTest, HoverHelpOnCellChangesOnly) {
  Script(
      "move 15 35\nwait 20\n"    // END
      "move 16 34\nwait 20\n"    // same cell: no update
      "move 20 40\nwait 20\n"    // next cell down: END again
      "move 50 45\nwait 20\n"    // LOAD
      "move 300 300\nwait 20\n"  // no icon: the text stays
      "move 301 301\nwait 20\n"
      "move 240 50\nwait 20\n"  // TRECH
      "move 270 50\nwait 20\n"  // right of it
      "key Enter\n");
  EXPECT_EQ(ReadEvent(), evEnter);
  EXPECT_EQ(StatusTexts(), (std::vector<std::string>{"PROGRAMM BEENDEN..", "PROGRAMM BEENDEN..",
                                                     "DATEN LADEN..", "TASCHENRECHNER.."}));
  EXPECT_EQ(EventsModule().LastHoverX, 270);
  EXPECT_EQ(EventsModule().LastHoverY, 50);
  EXPECT_TRUE(pc::mouse::PointerVisible());
}

TEST_F(ReadEventTest, HoverTextsOfEveryIcon) {
  Script(
      "move 10 30\nwait 20\nmove 75 60\nwait 20\nmove 110 45\nwait 20\nmove 130 60\nwait 20\n"
      "move 195 30\nwait 20\nmove 200 59\nwait 20\nmove 265 60\nwait 20\n"
      // Between the icons nothing is written.
      "move 120 45\nwait 20\nmove 41 45\nwait 20\nkey Esc\n");
  EXPECT_EQ(ReadEvent(), evEscape);
  EXPECT_EQ(StatusTexts(),
            (std::vector<std::string>{"PROGRAMM BEENDEN..", "DATEN LADEN..", "DATEN SPEICHERN..",
                                      "PRODUKT INFORMATION..", "INFORMATIONEN ZUM THEMA..",
                                      "BAK ERMITTELN..", "TASCHENRECHNER.."}));
}

TEST_F(ReadEventTest, WithoutAMouseOnlyKeysAndNoStatus) {
  Start(false);
  Script("move 15 35\nclick 15 35\nkey Enter\n");
  EXPECT_EQ(ReadEvent(), evEnter);
  EXPECT_TRUE(StatusTexts().empty());
}

TEST(FlushKeyboard, EmptiesTheBufferAndClearsOnlyCtrl) {
  host::Settings s;
  s.clock = host::Options::Clock::kVirtual;
  host::PowerOn(s);
  for (char c : std::string("ABC")) pc::keyboard::PushWord(static_cast<uint8_t>(c));
  pc::Poke(pc::kBiosDataSegment, pc::kKeyboardStatus, 0xFF);
  pc::Poke(pc::kBiosDataSegment, pc::kKeyboardStatus + 1, 0x5A);
  uint16_t tail = pc::PeekW(pc::kBiosDataSegment, pc::kKeyboardTail);

  FlushKeyboard();

  EXPECT_TRUE(pc::keyboard::BufferEmpty());
  EXPECT_EQ(pc::PeekW(pc::kBiosDataSegment, pc::kKeyboardHead), tail);
  EXPECT_EQ(pc::PeekW(pc::kBiosDataSegment, pc::kKeyboardTail), tail);
  EXPECT_EQ(pc::Peek(pc::kBiosDataSegment, pc::kKeyboardStatus), 0xFB);
  EXPECT_EQ(pc::Peek(pc::kBiosDataSegment, pc::kKeyboardStatus + 1), 0x5A);
}

}  // namespace
