// SPDX-License-Identifier: GPL-2.0-or-later
// The keyboard: host keys become the (scan code, character) words that a PC
// keyboard's interrupt puts into the BIOS ring buffer at 0040h:001Eh.
#pragma once

#include <cstdint>

namespace pc::keyboard {

// Set-1 scan codes of the PC keys that the hosts use by name.
enum Scan : uint8_t {
  kEsc = 0x01,
  kBackspace = 0x0E,
  kTab = 0x0F,
  kEnter = 0x1C,
  kCtrl = 0x1D,
  kLeftShift = 0x2A,
  kRightShift = 0x36,
  kKeypadStar = 0x37,
  kAlt = 0x38,
  kSpace = 0x39,
  kCapsLock = 0x3A,
  kF1 = 0x3B,
  kF10 = 0x44,
  kNumLock = 0x45,
  kScrollLock = 0x46,
  kKeypad7 = 0x47,
  kKeypad8 = 0x48,
  kKeypad9 = 0x49,
  kKeypadMinus = 0x4A,
  kKeypad4 = 0x4B,
  kKeypad5 = 0x4C,
  kKeypad6 = 0x4D,
  kKeypadPlus = 0x4E,
  kKeypad1 = 0x4F,
  kKeypad2 = 0x50,
  kKeypad3 = 0x51,
  kKeypad0 = 0x52,
  kKeypadPoint = 0x53,
  kF11 = 0x57,
  kF12 = 0x58,
  // Grey keys: the keypad's codes with `extended` set (E0h prefix).
  kHome = 0x47,
  kUp = 0x48,
  kPageUp = 0x49,
  kLeft = 0x4B,
  kRight = 0x4D,
  kEnd = 0x4F,
  kDown = 0x50,
  kPageDown = 0x51,
  kInsert = 0x52,
  kDelete = 0x53,
  kKeypadSlash = 0x35,
  kKeypadEnter = 0x1C,
};

void Reset();

// A key goes down or up on the host. `extended` marks the grey keys. Shift,
// Ctrl, Alt and the locks change the status byte at 0040h:0017h; every other
// key puts the word it produces under that status byte into the buffer.
void KeyDown(uint8_t scan, bool extended = false);
void KeyUp(uint8_t scan, bool extended = false);

// A character typed on the host that the US table does not give (ä, Ö, ß ...):
// put in as its CP437 code with the scan code of its key on a German keyboard.
void TypeCharacter(uint8_t cp437);

// A printable character (32..126) typed on the host: the US key that gives
// it, with Shift set or cleared as the character needs and Ctrl and Alt
// (AltGr) out of the way, then the status byte as it was. A character that
// no Shift state of its key gives goes into the buffer as its word.
void TypeUsCharacter(uint8_t ch);

// The word that `scan` produces under `status`; 0 when the key gives none.
uint16_t TranslateKey(uint8_t scan, bool extended, uint8_t status);
// The US key that types printable character `ch` (32..126), and whether Shift is needed.
bool KeyForCharacter(uint8_t ch, uint8_t& scan, bool& shift);

// The ring buffer in the BIOS data area (head and tail live in RAM, so
// programs may empty it by setting head := tail).
bool PushWord(uint16_t word);  // false when full
bool BufferEmpty();
int Buffered();
uint16_t PopWord();  // 0 when empty

}  // namespace pc::keyboard
