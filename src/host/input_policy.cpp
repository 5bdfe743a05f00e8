// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/input_policy.h"

#include <algorithm>

#include "platform/keyboard.h"
#include "platform/mouse_host.h"
#include "platform/vga.h"

namespace host {
namespace {

// USB usages of the keyboard page's modifiers.
constexpr uint16_t kLeftCtrl = 0xE0, kLeftAlt = 0xE2, kRightCtrl = 0xE4, kRightAlt = 0xE6;
constexpr uint16_t kEnter = 0x28, kKeypadEnter = 0x58, kF5 = 0x3E;

}  // namespace

bool Input::Chord() const {
  return held_[kLeftCtrl] || held_[kRightCtrl] || held_[kLeftAlt] || held_[kRightAlt];
}

HostAction Input::Key(const KeyEvent& e) {
  // Whatever text follows a key belongs to it alone.
  if (e.down) suppressText_ = false;
  if (!e.key) return HostAction::kNone;
  uint16_t usb = e.key->usb;
  if (usb >= kUsages) return HostAction::kNone;
  if (!e.down) {
    if (swallowed_[usb]) {
      swallowed_[usb] = false;
      return HostAction::kNone;
    }
    if (!held_[usb]) return HostAction::kNone;
    held_[usb] = false;
    keyboard_.Up(sent_[usb]);
    return HostAction::kNone;
  }
  bool alt = held_[kLeftAlt] || held_[kRightAlt];
  bool ctrl = held_[kLeftCtrl] || held_[kRightCtrl];
  HostAction action = HostAction::kNone;
  if ((usb == kEnter || usb == kKeypadEnter) && alt) action = HostAction::kToggleFullScreen;
  if (usb == kF5 && ctrl) action = HostAction::kScreenshot;
  if (action != HostAction::kNone) {
    swallowed_[usb] = true;
    suppressText_ = true;
    return e.repeat ? HostAction::kNone : action;
  }
  // AltGr (the right Alt of layouts that have one, or the Ctrl and Alt a
  // host makes of it) only selects characters.
  bool ctrlOrAlt = usb == kLeftCtrl || usb == kRightCtrl || usb == kLeftAlt || usb == kRightAlt;
  if (e.altGr && ctrlOrAlt) return HostAction::kNone;
  if (e.repeat && e.key->shiftOrLock) return HostAction::kNone;
  // A key that types a character waits for its text, so that the host's
  // layout decides the character; Ctrl and Alt chords have no text to wait for.
  bool chord = Chord() && !e.altGr;
  if (e.key->typesText && !chord) return HostAction::kNone;
  PcKey pc = e.key->pc;
  // Ctrl and Alt letters follow the host's layout (Ctrl-Z on a German Z).
  if (chord && e.key->typesText && e.letter) {
    PcKey letter = LetterKey(e.letter);
    if (letter.scan) pc = letter;
  }
  // A repeat of a key held goes down again, as a PC's typematic does.
  keyboard_.Down(pc);
  held_[usb] = true;
  sent_[usb] = pc;
  suppressText_ = true;
  return HostAction::kNone;
}

void Input::Text(std::string_view utf8) {
  if (suppressText_) {
    suppressText_ = false;
    return;
  }
  keyboard_.Type(utf8);
}

void Input::Text(char32_t character) {
  if (suppressText_) {
    suppressText_ = false;
    return;
  }
  keyboard_.Type(character);
}

void Input::ReleaseAll() {
  for (int usb = 0; usb < kUsages; ++usb) {
    if (!held_[usb]) continue;
    held_[usb] = false;
    keyboard_.Up(sent_[usb]);
  }
}

void Input::Move(int x, int y) {
  pc::mouse::HostMove(std::clamp(x, 0, pc::vga::kWidth - 1),
                      std::clamp(y, 0, pc::vga::kHeight - 1));
}

void Input::Button(int button, bool down) { pc::mouse::HostButton(button, down); }

}  // namespace host
