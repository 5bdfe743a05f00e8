// SPDX-License-Identifier: GPL-2.0-or-later
// The events the web page queues for its host (web/host/input.js), four ints
// each: kind, a, b, 0. The page's names for the kinds are made from this
// table by the build (tools/keytable), so that both sides read one list.
#pragma once

namespace host {

enum class PageEvent : int {
  kPcKeyDown = 1,   // a: scan code, b: extended (the page's own keys: on-screen, accessible)
  kPcKeyUp = 2,     // a: scan code, b: extended
  kCharacter = 3,   // a: a Unicode code point typed without a key (an on-screen keyboard)
  kMove = 4,        // a, b: x, y in 640 x 480
  kButton = 5,      // a: 0 left, 1 right, 2 middle; b: down
  kLocks = 6,       // a: Num Lock on, b: Caps Lock on (the host's lamps)
  kKeyDown = 7,     // a: the key's row in HostKeys(); b: kKeyRepeat | kKeyAltGr | letter << 8
  kKeyUp = 8,       // a: the key's row in HostKeys()
  kKeyText = 9,     // a: the code point the layout typed with the key just pressed
  kFocusLost = 10,  // the page lost the keyboard
};

// kKeyDown's flags, beside the letter the layout puts on the key (a..z, or 0).
inline constexpr int kKeyRepeat = 1;
inline constexpr int kKeyAltGr = 2;

struct PageEventName {
  PageEvent kind;
  const char* name;  // the page's name for it
};
inline constexpr PageEventName kPageEventNames[] = {
    {PageEvent::kPcKeyDown, "pcKeyDown"}, {PageEvent::kPcKeyUp, "pcKeyUp"},
    {PageEvent::kCharacter, "character"}, {PageEvent::kMove, "move"},
    {PageEvent::kButton, "button"},       {PageEvent::kLocks, "locks"},
    {PageEvent::kKeyDown, "keyDown"},     {PageEvent::kKeyUp, "keyUp"},
    {PageEvent::kKeyText, "keyText"},     {PageEvent::kFocusLost, "focusLost"},
};

}  // namespace host
