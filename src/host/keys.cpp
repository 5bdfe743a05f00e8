// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/keys.h"

#include <array>
#include <cctype>

#include "platform/keyboard.h"

namespace host {
namespace {

namespace kb = pc::keyboard;

constexpr uint8_t kLetterScans[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                      0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                      0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

constexpr const char* kLetterCodes[26] = {
    "KeyA", "KeyB", "KeyC", "KeyD", "KeyE", "KeyF", "KeyG", "KeyH", "KeyI",
    "KeyJ", "KeyK", "KeyL", "KeyM", "KeyN", "KeyO", "KeyP", "KeyQ", "KeyR",
    "KeyS", "KeyT", "KeyU", "KeyV", "KeyW", "KeyX", "KeyY", "KeyZ"};
constexpr const char* kDigitCodes[10] = {"Digit1", "Digit2", "Digit3", "Digit4", "Digit5",
                                         "Digit6", "Digit7", "Digit8", "Digit9", "Digit0"};
constexpr const char* kFunctionCodes[10] = {"F1", "F2", "F3", "F4", "F5",
                                            "F6", "F7", "F8", "F9", "F10"};

constexpr HostKey Text(const char* code, uint16_t usb, uint8_t scan, const char* shortName = nullptr) {
  return {code, usb, shortName, {scan, false}, true, false};
}
constexpr HostKey Key(const char* code, uint16_t usb, const char* shortName, uint8_t scan,
                      bool extended = false) {
  return {code, usb, shortName, {scan, extended}, false, false};
}
constexpr HostKey Lock(const char* code, uint16_t usb, uint8_t scan, bool extended = false) {
  return {code, usb, nullptr, {scan, extended}, false, true};
}

// The keys apart from the letters, digits and F1..F10, which follow in runs.
constexpr HostKey kOthers[] = {
    Key("Enter", 0x28, "Enter", kb::kEnter),
    Key("Escape", 0x29, "Esc", kb::kEsc),
    Key("Backspace", 0x2A, "Backspace", kb::kBackspace),
    Key("Tab", 0x2B, "Tab", kb::kTab),
    Text("Space", 0x2C, kb::kSpace, "Space"),
    Text("Minus", 0x2D, 0x0C),
    Text("Equal", 0x2E, 0x0D),
    Text("BracketLeft", 0x2F, 0x1A),
    Text("BracketRight", 0x30, 0x1B),
    Text("Backslash", 0x31, 0x2B),
    Text("Backslash", 0x32, 0x2B),  // the ISO key beside Enter
    Text("Semicolon", 0x33, 0x27),
    Text("Quote", 0x34, 0x28),
    Text("Backquote", 0x35, 0x29),
    Text("Comma", 0x36, 0x33),
    Text("Period", 0x37, 0x34),
    Text("Slash", 0x38, 0x35),
    Lock("CapsLock", 0x39, kb::kCapsLock),
    Key("F11", 0x44, "F11", kb::kF11),
    Key("F12", 0x45, "F12", kb::kF12),
    Lock("ScrollLock", 0x47, kb::kScrollLock),
    Key("Insert", 0x49, "Ins", kb::kInsert, true),
    Key("Home", 0x4A, "Home", kb::kHome, true),
    Key("PageUp", 0x4B, "PgUp", kb::kPageUp, true),
    Key("Delete", 0x4C, "Del", kb::kDelete, true),
    Key("End", 0x4D, "End", kb::kEnd, true),
    Key("PageDown", 0x4E, "PgDn", kb::kPageDown, true),
    Key("ArrowRight", 0x4F, "Right", kb::kRight, true),
    Key("ArrowLeft", 0x50, "Left", kb::kLeft, true),
    Key("ArrowDown", 0x51, "Down", kb::kDown, true),
    Key("ArrowUp", 0x52, "Up", kb::kUp, true),
    Lock("NumLock", 0x53, kb::kNumLock),
    Key("NumpadDivide", 0x54, "KP/", kb::kKeypadSlash, true),
    Key("NumpadMultiply", 0x55, "KP*", kb::kKeypadStar),
    Key("NumpadSubtract", 0x56, "KP-", kb::kKeypadMinus),
    Key("NumpadAdd", 0x57, "KP+", kb::kKeypadPlus),
    Key("NumpadEnter", 0x58, "KPEnter", kb::kKeypadEnter, true),
    Key("Numpad1", 0x59, "KP1", kb::kKeypad1),
    Key("Numpad2", 0x5A, "KP2", kb::kKeypad2),
    Key("Numpad3", 0x5B, "KP3", kb::kKeypad3),
    Key("Numpad4", 0x5C, "KP4", kb::kKeypad4),
    Key("Numpad5", 0x5D, "KP5", kb::kKeypad5),
    Key("Numpad6", 0x5E, "KP6", kb::kKeypad6),
    Key("Numpad7", 0x5F, "KP7", kb::kKeypad7),
    Key("Numpad8", 0x60, "KP8", kb::kKeypad8),
    Key("Numpad9", 0x61, "KP9", kb::kKeypad9),
    Key("Numpad0", 0x62, "KP0", kb::kKeypad0),
    Key("NumpadDecimal", 0x63, "KP.", kb::kKeypadPoint),
    Text("IntlBackslash", 0x64, 0x56),
    Lock("ControlLeft", 0xE0, kb::kCtrl),
    Lock("ShiftLeft", 0xE1, kb::kLeftShift),
    Lock("AltLeft", 0xE2, kb::kAlt),
    Lock("ControlRight", 0xE4, kb::kCtrl, true),
    Lock("ShiftRight", 0xE5, kb::kRightShift),
    Lock("AltRight", 0xE6, kb::kAlt, true),
};

constexpr size_t kCount = 26 + 10 + 10 + std::size(kOthers);

constexpr std::array<HostKey, kCount> Table() {
  std::array<HostKey, kCount> t{};
  size_t n = 0;
  for (int i = 0; i < 26; ++i)
    t[n++] = Text(kLetterCodes[i], static_cast<uint16_t>(0x04 + i), kLetterScans[i]);
  // 1..9, 0 are 02h..0Bh.
  for (int i = 0; i < 10; ++i)
    t[n++] = Text(kDigitCodes[i], static_cast<uint16_t>(0x1E + i), static_cast<uint8_t>(0x02 + i));
  for (int i = 0; i < 10; ++i)
    t[n++] = Key(kFunctionCodes[i], static_cast<uint16_t>(0x3A + i), kFunctionCodes[i],
                 static_cast<uint8_t>(kb::kF1 + i));
  for (const HostKey& k : kOthers) t[n++] = k;
  return t;
}
constexpr std::array<HostKey, kCount> kKeys = Table();

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace

std::span<const HostKey> HostKeys() { return kKeys; }

const HostKey* KeyByCode(std::string_view code) {
  for (const HostKey& k : kKeys)
    if (code == k.code) return &k;
  return nullptr;
}

const HostKey* KeyByUsb(uint16_t usb) {
  for (const HostKey& k : kKeys)
    if (k.usb == usb) return &k;
  return nullptr;
}

const HostKey* KeyByShortName(std::string_view name) {
  for (const HostKey& k : kKeys)
    if (k.shortName && SameIgnoringCase(name, k.shortName)) return &k;
  return nullptr;
}

PcKey LetterKey(char letter) {
  int i = std::tolower(static_cast<unsigned char>(letter)) - 'a';
  if (i < 0 || i >= 26) return {};
  return {kLetterScans[i], false};
}

}  // namespace host
