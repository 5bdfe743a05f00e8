// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/keyboard.h"

#include <array>

#include "platform/memory.h"

namespace pc::keyboard {
namespace {

// What one key gives plain, with Shift, with Ctrl and with Alt: full words,
// 0 where the key gives nothing.
struct KeyWords {
  uint16_t normal, shift, ctrl, alt;
};

constexpr uint16_t W(uint8_t scan, uint8_t ch) { return static_cast<uint16_t>(scan << 8 | ch); }

// Keys of the main block and the function keys, by scan code (set 1).
constexpr std::array<KeyWords, 0x59> MainTable() {
  std::array<KeyWords, 0x59> t{};
  auto set = [&t](uint8_t scan, uint8_t normal, uint8_t shift, int ctrl, int alt) {
    t[scan] = {W(scan, normal), W(scan, shift), static_cast<uint16_t>(ctrl),
               static_cast<uint16_t>(alt)};
  };
  set(0x01, 0x1B, 0x1B, W(0x01, 0x1B), W(0x01, 0));
  // Digit row: Alt gives 78h..83h as the scan code with no character.
  constexpr char kDigits[] = "1234567890-=";
  constexpr char kShifted[] = "!@#$%^&*()_+";
  for (int i = 0; i < 12; ++i) {
    uint8_t scan = static_cast<uint8_t>(0x02 + i);
    set(scan, kDigits[i], kShifted[i], 0, W(static_cast<uint8_t>(0x78 + i), 0));
  }
  t[0x03].ctrl = W(0x03, 0);     // Ctrl-2: NUL
  t[0x07].ctrl = W(0x07, 0x1E);  // Ctrl-6
  t[0x0C].ctrl = W(0x0C, 0x1F);  // Ctrl--
  set(0x0E, 0x08, 0x08, W(0x0E, 0x7F), W(0x0E, 0));
  set(0x0F, 0x09, 0, W(0x94, 0), W(0xA5, 0));
  t[0x0F].shift = W(0x0F, 0);
  // Letters: Ctrl gives 1..26, Alt the scan code alone.
  constexpr char kLetterRows[] = "qwertyuiop\0\0\0\0asdfghjkl\0\0\0\0\0zxcvbnm";
  for (int i = 0; i < static_cast<int>(sizeof kLetterRows) - 1; ++i) {
    char c = kLetterRows[i];
    if (c == 0) continue;
    uint8_t scan = static_cast<uint8_t>(0x10 + i);
    set(scan, c, c - 32, W(scan, c - 'a' + 1), W(scan, 0));
  }
  set(0x1A, '[', '{', W(0x1A, 0x1B), W(0x1A, 0));
  set(0x1B, ']', '}', W(0x1B, 0x1D), W(0x1B, 0));
  set(0x1C, 0x0D, 0x0D, W(0x1C, 0x0A), W(0x1C, 0));
  set(0x27, ';', ':', 0, W(0x27, 0));
  set(0x28, '\'', '"', 0, W(0x28, 0));
  set(0x29, '`', '~', 0, W(0x29, 0));
  set(0x2B, '\\', '|', W(0x2B, 0x1C), W(0x2B, 0));
  set(0x33, ',', '<', 0, W(0x33, 0));
  set(0x34, '.', '>', 0, W(0x34, 0));
  set(0x35, '/', '?', 0, W(0x35, 0));
  set(0x37, '*', '*', W(0x96, 0), W(0x37, 0));
  set(0x39, ' ', ' ', W(0x39, ' '), W(0x39, ' '));
  set(0x4A, '-', '-', W(0x8E, 0), W(0x4A, 0));
  set(0x4E, '+', '+', W(0x90, 0), W(0x4E, 0));
  for (int i = 0; i < 10; ++i) {
    uint8_t scan = static_cast<uint8_t>(0x3B + i);
    t[scan] = {W(scan, 0), W(static_cast<uint8_t>(0x54 + i), 0),
               W(static_cast<uint8_t>(0x5E + i), 0), W(static_cast<uint8_t>(0x68 + i), 0)};
  }
  t[0x57] = {W(0x85, 0), W(0x87, 0), W(0x89, 0), W(0x8B, 0)};
  t[0x58] = {W(0x86, 0), W(0x88, 0), W(0x8A, 0), W(0x8C, 0)};
  return t;
}
constexpr std::array<KeyWords, 0x59> kMain = MainTable();

// The cursor block 47h..53h: the keypad without Num Lock and the grey keys.
// Index scan - 47h; KP5 (4Ch) has no cursor function.
struct CursorWords {
  uint8_t ctrl, alt;  // scan codes given with Ctrl, with Alt (grey keys only)
  char digit;
};
constexpr std::array<CursorWords, 13> kCursor = {{
    {0x77, 0x97, '7'},
    {0x8D, 0x98, '8'},
    {0x84, 0x99, '9'},
    {0, 0, 0},  // 4Ah: KP-
    {0x73, 0x9B, '4'},
    {0x8F, 0, '5'},
    {0x74, 0x9D, '6'},
    {0, 0, 0},  // 4Eh: KP+
    {0x75, 0x9F, '1'},
    {0x91, 0xA0, '2'},
    {0x76, 0xA1, '3'},
    {0x92, 0xA2, '0'},
    {0x93, 0xA3, '.'},
}};

bool IsCursorBlock(uint8_t scan) {
  return scan >= 0x47 && scan <= 0x53 && scan != 0x4A && scan != 0x4E;
}

uint16_t Offset(uint16_t o) { return PeekW(kBiosDataSegment, o); }

// A program may write any value into head and tail; keep them inside the buffer.
uint16_t Sane(uint16_t o) {
  if (o < kKeyboardBuffer || o >= kKeyboardBufferEnd || (o & 1) != 0) return kKeyboardBuffer;
  return o;
}

uint16_t Next(uint16_t o) {
  o = static_cast<uint16_t>(o + 2);
  return o >= kKeyboardBufferEnd ? kKeyboardBuffer : o;
}

uint8_t Status() { return Peek(kBiosDataSegment, kKeyboardStatus); }
void SetStatus(uint8_t s) { Poke(kBiosDataSegment, kKeyboardStatus, s); }

// Which of the two Ctrl and the two Alt keys are held.
struct HeldKeys {
  uint8_t left, right;  // 0040h:0018h, 0040h:0096h
};
HeldKeys Held() {
  return {Peek(kBiosDataSegment, kKeyboardHeldStatus), Peek(kBiosDataSegment, kKeyboardMode)};
}
void SetHeld(HeldKeys held) {
  Poke(kBiosDataSegment, kKeyboardHeldStatus, held.left);
  Poke(kBiosDataSegment, kKeyboardMode, held.right);
}

// Ctrl or Alt (`bit` of the status byte) goes down or up on one side; the
// status byte holds it while the key of either side is down.
void PairKey(bool down, bool right, uint8_t bit) {
  HeldKeys held = Held();
  uint8_t leftBit = bit == kCtrlBit ? kLeftCtrlBit : kLeftAltBit;
  uint8_t rightBit = bit == kCtrlBit ? kRightCtrlBit : kRightAltBit;
  uint8_t& side = right ? held.right : held.left;
  uint8_t sideBit = right ? rightBit : leftBit;
  side = static_cast<uint8_t>(down ? side | sideBit : side & ~sideBit);
  SetHeld(held);
  bool any = (held.left & leftBit) || (held.right & rightBit);
  SetStatus(static_cast<uint8_t>(any ? Status() | bit : Status() & ~bit));
}

}  // namespace

void Reset() {
  // Num Lock starts off: the keypad gives cursor keys until it is switched on.
  SetStatus(0);
  SetHeld({0, 0});
  PokeW(kBiosDataSegment, kKeyboardHead, kKeyboardBuffer);
  PokeW(kBiosDataSegment, kKeyboardTail, kKeyboardBuffer);
  for (uint16_t o = kKeyboardBuffer; o < kKeyboardBufferEnd; o += 2) PokeW(kBiosDataSegment, o, 0);
}

uint16_t TranslateKey(uint8_t scan, bool extended, uint8_t status) {
  bool shift = (status & (kLeftShiftBit | kRightShiftBit)) != 0;
  bool ctrl = (status & kCtrlBit) != 0;
  bool alt = (status & kAltBit) != 0;

  if (extended) {
    if (IsCursorBlock(scan)) {
      const CursorWords& c = kCursor[scan - 0x47];
      if (scan == 0x4C) return 0;
      if (alt) return W(c.alt, 0);
      if (ctrl) return W(c.ctrl, 0);
      return W(scan, 0);
    }
    if (scan == kKeypadSlash) return alt ? W(0xA4, 0) : ctrl ? W(0x95, 0) : W(0x35, '/');
    if (scan == kKeypadEnter) return alt ? W(0xA6, 0) : ctrl ? W(0x1C, 0x0A) : W(0x1C, 0x0D);
    if (scan == kCtrl || scan == kAlt) return 0;
    // Any other E0h key gives what its plain twin gives.
  }

  if (IsCursorBlock(scan)) {
    const CursorWords& c = kCursor[scan - 0x47];
    if (alt) return 0;  // Alt with keypad digits composes codes; not supported
    if (ctrl) return W(c.ctrl, 0);
    bool digits = ((status & kNumLockBit) != 0) != shift;
    if (digits) return W(scan, static_cast<uint8_t>(c.digit));
    return scan == 0x4C ? 0 : W(scan, 0);
  }

  if (scan >= kMain.size()) return 0;
  const KeyWords& k = kMain[scan];
  if (alt) return k.alt;
  if (ctrl) return k.ctrl;
  bool letter = (k.normal & 0xFF) >= 'a' && (k.normal & 0xFF) <= 'z';
  if (letter && (status & kCapsLockBit) != 0) shift = !shift;
  return shift ? k.shift : k.normal;
}

bool KeyForCharacter(uint8_t ch, uint8_t& scan, bool& shift) {
  if (ch < 32 || ch > 126) return false;
  for (uint8_t s = 0; s < kMain.size(); ++s) {
    if (s == kKeypadStar || s == kKeypadMinus || s == kKeypadPlus) continue;
    if ((kMain[s].normal & 0xFF) == ch && (kMain[s].normal >> 8) == s) {
      scan = s;
      shift = false;
      return true;
    }
    if ((kMain[s].shift & 0xFF) == ch && (kMain[s].shift >> 8) == s) {
      scan = s;
      shift = true;
      return true;
    }
  }
  return false;
}

void KeyDown(uint8_t scan, bool extended) {
  uint8_t s = Status();
  switch (scan) {
    case kLeftShift:
      if (!extended) SetStatus(s | kLeftShiftBit);
      return;
    case kRightShift:
      SetStatus(s | kRightShiftBit);
      return;
    case kCtrl:
      PairKey(true, extended, kCtrlBit);
      return;
    case kAlt:
      PairKey(true, extended, kAltBit);
      return;
    case kCapsLock:
      SetStatus(s ^ kCapsLockBit);
      return;
    case kNumLock:
      SetStatus(s ^ kNumLockBit);
      return;
    case kScrollLock:
      SetStatus(s ^ kScrollLockBit);
      return;
    default:
      break;
  }
  uint16_t word = TranslateKey(scan, extended, s);
  if (word == 0) return;
  if (word == W(kInsert, 0)) SetStatus(s ^ kInsertBit);
  PushWord(word);
}

void KeyUp(uint8_t scan, bool extended) {
  uint8_t s = Status();
  if (scan == kLeftShift && !extended) SetStatus(s & ~kLeftShiftBit);
  if (scan == kRightShift) SetStatus(s & ~kRightShiftBit);
  if (scan == kCtrl) PairKey(false, extended, kCtrlBit);
  if (scan == kAlt) PairKey(false, extended, kAltBit);
}

void TypeCharacter(uint8_t cp437) {
  uint8_t scan = 0;
  switch (cp437) {
    case 129:  // ü
    case 154:  // Ü
      scan = 0x1A;
      break;
    case 148:  // ö
    case 153:  // Ö
      scan = 0x27;
      break;
    case 132:  // ä
    case 142:  // Ä
      scan = 0x28;
      break;
    case 225:  // ß
      scan = 0x0C;
      break;
    default: {
      bool shift;
      if (KeyForCharacter(cp437, scan, shift)) break;
      scan = 0;  // as typed with Alt and the keypad
    }
  }
  PushWord(W(scan, cp437));
}

bool PushWord(uint16_t word) {
  uint16_t tail = Sane(Offset(kKeyboardTail));
  uint16_t head = Sane(Offset(kKeyboardHead));
  uint16_t next = Next(tail);
  if (next == head) return false;
  PokeW(kBiosDataSegment, tail, word);
  PokeW(kBiosDataSegment, kKeyboardTail, next);
  return true;
}

bool BufferEmpty() { return Sane(Offset(kKeyboardHead)) == Sane(Offset(kKeyboardTail)); }

int Buffered() {
  int head = Sane(Offset(kKeyboardHead));
  int tail = Sane(Offset(kKeyboardTail));
  int size = kKeyboardBufferEnd - kKeyboardBuffer;
  return ((tail - head + size) % size) / 2;
}

uint16_t PopWord() {
  uint16_t head = Sane(Offset(kKeyboardHead));
  if (head == Sane(Offset(kKeyboardTail))) return 0;
  uint16_t word = PeekW(kBiosDataSegment, head);
  PokeW(kBiosDataSegment, kKeyboardHead, Next(head));
  return word;
}

void TypeUsCharacter(uint8_t ch) {
  uint8_t scan = 0;
  bool shift = false;
  if (!KeyForCharacter(ch, scan, shift)) return;
  uint8_t status = Status();
  uint8_t plain = status & ~(kCtrlBit | kAltBit);
  uint8_t toggled = (plain & kShiftBits) ? (plain & ~kShiftBits) : (plain | kLeftShiftBit);
  bool toggleShift = (TranslateKey(scan, false, plain) & 0xFF) != ch;
  if (toggleShift && (TranslateKey(scan, false, toggled) & 0xFF) != ch) {
    PushWord(static_cast<uint16_t>(scan << 8 | ch));
    return;
  }
  // Ctrl and Alt are out of the way while the key is typed, on both sides,
  // and held again afterwards as they were.
  HeldKeys held = Held();
  SetHeld({static_cast<uint8_t>(held.left & ~(kLeftCtrlBit | kLeftAltBit)),
           static_cast<uint8_t>(held.right & ~(kRightCtrlBit | kRightAltBit))});
  SetStatus(plain);
  if (toggleShift) {
    if (status & kLeftShiftBit) KeyUp(kLeftShift);
    if (status & kRightShiftBit) KeyUp(kRightShift);
    if ((status & kShiftBits) == 0) KeyDown(kLeftShift);
  }
  KeyDown(scan);
  KeyUp(scan);
  if (toggleShift) {
    if ((status & kShiftBits) == 0) KeyUp(kLeftShift);
    if (status & kLeftShiftBit) KeyDown(kLeftShift);
    if (status & kRightShiftBit) KeyDown(kRightShift);
  }
  SetHeld(held);
  SetStatus(static_cast<uint8_t>(Status() | (status & (kCtrlBit | kAltBit))));
}

}  // namespace pc::keyboard
