// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/keyboard_input.h"

#include "platform/cp437.h"
#include "platform/keyboard.h"
#include "platform/memory.h"

namespace host {
namespace {

namespace kb = pc::keyboard;

constexpr uint8_t kNumBit = pc::kNumLockBit;
constexpr uint8_t kCapsBit = pc::kCapsLockBit;

uint8_t LockBits() {
  return pc::Peek(pc::kBiosDataSegment, pc::kKeyboardStatus) & (kNumBit | kCapsBit);
}

}  // namespace

void KeyboardInput::Down(PcKey key) {
  kb::KeyDown(key.scan, key.extended);
  Noted();
}

void KeyboardInput::Up(PcKey key) {
  kb::KeyUp(key.scan, key.extended);
  Noted();
}

void KeyboardInput::Type(char32_t u) {
  if (u >= 32 && u <= 126) {
    kb::TypeUsCharacter(static_cast<uint8_t>(u));
  } else if (u != 0xFFFD) {
    int c = pc::Cp437FromUnicode(u);
    if (c >= 128) kb::TypeCharacter(static_cast<uint8_t>(c));
  }
  Noted();
}

void KeyboardInput::Type(std::string_view utf8) {
  for (size_t i = 0; i < utf8.size();) Type(pc::DecodeUtf8(utf8, i));
}

void KeyboardInput::SyncLocks(bool numOn, bool capsOn) {
  uint8_t now = LockBits();
  // Until the host has touched the keyboard, the locks are as power-on left them.
  uint8_t left = locks_ < 0 ? 0 : static_cast<uint8_t>(locks_);
  auto sync = [&](bool hostOn, uint8_t bit, uint8_t scan) {
    if ((now & bit) != (left & bit)) return;  // the program's own setting wins
    if (hostOn == ((now & bit) != 0)) return;
    kb::KeyDown(scan);
    kb::KeyUp(scan);
  };
  sync(numOn, kNumBit, kb::kNumLock);
  sync(capsOn, kCapsBit, kb::kCapsLock);
  Noted();
}

void KeyboardInput::Noted() { locks_ = LockBits(); }

}  // namespace host
