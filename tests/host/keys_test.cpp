// SPDX-License-Identifier: GPL-2.0-or-later
// One key table for every host: each host key, however a host learns of it
// (an SDL key event in the window, its short name in an input script), gives
// the PC the same key. The page's half is tested by the web tests.
#include "host/keys.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <ostream>
#include <set>
#include <string>

#include "host/attach.h"
#include "host/headless/headless.h"
#include "host/keyboard_input.h"
#include "host/sdl/window.h"
#include "platform/keyboard.h"
#include "platform/memory.h"

namespace {

namespace kb = pc::keyboard;

// What the PC made of one key stroke: the words put into the buffer and
// the status byte after the key went down.
struct Outcome {
  std::string words;
  uint8_t status = 0;
  bool operator==(const Outcome&) const = default;
  friend void PrintTo(const Outcome& o, std::ostream* os) {
    *os << "words " << o.words << "status " << int{o.status};
  }
};

Outcome Take(uint8_t status) {
  Outcome o;
  o.status = status;
  while (!kb::BufferEmpty()) o.words += std::to_string(kb::PopWord()) + " ";
  return o;
}

uint8_t Status() { return pc::Peek(pc::kBiosDataSegment, pc::kKeyboardStatus); }

void FreshPc() {
  host::Settings s;
  s.clock = host::Options::Clock::kVirtual;
  host::PowerOn(s);
}

// The key as the PC's keyboard takes it; `rightCtrl`: with the right Ctrl held.
Outcome Expected(host::PcKey key, bool rightCtrl = false) {
  FreshPc();
  if (rightCtrl) kb::KeyDown(kb::kCtrl, true);
  kb::KeyDown(key.scan, key.extended);
  uint8_t status = Status();
  kb::KeyUp(key.scan, key.extended);
  if (rightCtrl) kb::KeyUp(kb::kCtrl, true);
  return Take(status);
}

TEST(HostKeys, EveryNameIsOneKey) {
  std::set<std::string> shortNames;
  std::set<uint16_t> usbs;
  for (const host::HostKey& k : host::HostKeys()) {
    EXPECT_NE(k.pc.scan, 0) << k.code;
    EXPECT_TRUE(usbs.insert(k.usb).second) << k.code;
    EXPECT_EQ(host::KeyByUsb(k.usb), &k);
    if (k.shortName) {
      EXPECT_TRUE(shortNames.insert(k.shortName).second) << k.shortName;
    }
    EXPECT_EQ(host::KeyByCode(k.code)->pc, k.pc) << k.code;
  }
  EXPECT_EQ(host::KeyByShortName("pgdn")->pc, (host::PcKey{kb::kPageDown, true}));
  EXPECT_EQ(host::KeyByCode("NoSuchKey"), nullptr);
  EXPECT_EQ(host::LetterKey('Z').scan, 0x2C);
}

TEST(HostKeys, TheWindowGivesEveryKeyAsTheTableSays) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  host::Settings s;
  s.display = host::Options::Display::kWindow;
  std::string error;
  auto window = MakeWindowHost(s, error);
  ASSERT_NE(window, nullptr) << error;
  for (const host::HostKey& k : host::HostKeys()) {
    // Tab and F1 alone are the window's (the focus, the help of its keys): below.
    if (std::string(k.code) == "Tab" || std::string(k.code) == "F1") continue;
    Outcome expected = Expected(k.pc, k.typesText);
    FreshPc();
    pc::SetHost(window.get());
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = static_cast<SDL_Scancode>(k.usb);
    // A key that types text waits for its text, except in a Ctrl chord: the
    // right Ctrl is held around it.
    bool chord = k.typesText;
    SDL_Event ctrl{};
    ctrl.type = SDL_KEYDOWN;
    ctrl.key.keysym.scancode = SDL_SCANCODE_RCTRL;
    if (chord) {
      SDL_PushEvent(&ctrl);
      SDL_Delay(2);
      window->Poll(false);
    }
    // The window looks at its events at most once a millisecond.
    SDL_PushEvent(&e);
    SDL_Delay(2);
    window->Poll(false);
    uint8_t status = Status();
    e.type = SDL_KEYUP;
    SDL_PushEvent(&e);
    SDL_Delay(2);
    window->Poll(false);
    SDL_FlushEvent(SDL_TEXTINPUT);
    if (chord) {
      ctrl.type = SDL_KEYUP;
      SDL_PushEvent(&ctrl);
      SDL_Delay(2);
      window->Poll(false);
    }
    EXPECT_EQ(Take(status), expected) << k.code;
    pc::SetHost(nullptr);
  }
  for (const char* code : {"Tab", "F1"}) {
    FreshPc();
    pc::SetHost(window.get());
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = static_cast<SDL_Scancode>(host::KeyByCode(code)->usb);
    SDL_PushEvent(&e);
    SDL_Delay(2);
    window->Poll(false);
    e.type = SDL_KEYUP;
    SDL_PushEvent(&e);
    SDL_Delay(2);
    window->Poll(false);
    EXPECT_EQ(Take(Status()), Outcome{}) << code << " alone reached the program";
    pc::SetHost(nullptr);
  }
}

TEST(HostKeys, AnInputScriptGivesEveryNamedKeyAsTheTableSays) {
  for (const host::HostKey& k : host::HostKeys()) {
    if (!k.shortName) continue;
    Outcome expected = Expected(k.pc);
    FreshPc();
    std::string error;
    auto script = MakeTestHost({}, std::string("key ") + k.shortName + "\n", error);
    ASSERT_NE(script, nullptr) << error;
    pc::SetHost(script.get());
    pc::PollKeyboardInput();  // the program asks for a key: the step is taken
    pc::SetHost(nullptr);
    EXPECT_EQ(Take(Status()), expected) << k.shortName;
  }
}

// The program's own lock state wins over the host's lamps: the calculator
// switches Num Lock on, and the first key of a session (when a page first
// learns the lamps) must not switch it off again.
TEST(KeyboardInput, TheLockStateAProgramSetsWins) {
  FreshPc();
  host::KeyboardInput input;
  pc::Poke(pc::kBiosDataSegment, pc::kKeyboardStatus, 0x20);  // the program: Num Lock on
  input.SyncLocks(false, false);
  input.Down({kb::kKeypad1, false});
  input.Up({kb::kKeypad1, false});
  input.Down({kb::kKeypad2, false});
  input.Up({kb::kKeypad2, false});
  EXPECT_EQ(kb::PopWord() & 0xFF, '1');
  EXPECT_EQ(kb::PopWord() & 0xFF, '2');
  EXPECT_EQ(Status() & 0x20, 0x20);

  // Where the program left the locks alone, they follow the host's lamps.
  FreshPc();
  host::KeyboardInput fresh;
  fresh.SyncLocks(true, true);
  EXPECT_EQ(Status() & 0x60, 0x60);
  fresh.SyncLocks(false, true);
  EXPECT_EQ(Status() & 0x60, 0x40);
  // A lock key the host delivered counts as the host's doing.
  fresh.Down({kb::kNumLock, false});
  fresh.Up({kb::kNumLock, false});
  fresh.SyncLocks(false, false);
  EXPECT_EQ(Status() & 0x60, 0x00);
}

TEST(KeyboardInput, TypedTextReachesThePcAsItsCharacters) {
  FreshPc();
  host::KeyboardInput input;
  input.Type(std::string_view("aÄß\xF0\x9F\x8D\xBA!"));  // the beer mug has no CP437 code
  std::string got;
  while (!kb::BufferEmpty()) got += static_cast<char>(kb::PopWord() & 0xFF);
  EXPECT_EQ(got, "a\x8E\xE1!");
}

}  // namespace
