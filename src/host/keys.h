// SPDX-License-Identifier: GPL-2.0-or-later
// The host keys every host knows, by one name each, and the PC key each one
// is. A host key is named as a browser names the physical key
// (KeyboardEvent.code: "KeyA", "ArrowUp", "Numpad1"); a window finds it by its
// USB usage, which SDL's scan codes are; an input script and a terminal by
// their short names ("Up", "KP1", "PgDn").
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace host {

// A PC key: set-1 scan code, `extended` for the grey keys (E0h prefix).
struct PcKey {
  uint8_t scan = 0;
  bool extended = false;
  bool operator==(const PcKey&) const = default;
};

struct HostKey {
  const char* code;        // the browser's name of the key
  uint16_t usb;            // its USB usage (keyboard page), SDL's scan code
  const char* shortName;   // its name in input scripts; nullptr: none
  PcKey pc;
  // The host's keyboard layout decides the character the key types: a host
  // sends its text, not the key, unless Ctrl or Alt is held.
  bool typesText = false;
  // Shift, Ctrl, Alt and the locks: a host's repeats of them must not reach
  // the PC, where a repeated lock would toggle.
  bool shiftOrLock = false;
};

// Every host key, the letters and digits included.
std::span<const HostKey> HostKeys();

// The key of that name, USB usage or short name (any case); nullptr: none.
const HostKey* KeyByCode(std::string_view code);
const HostKey* KeyByUsb(uint16_t usb);
const HostKey* KeyByShortName(std::string_view name);

// The PC key of a letter a..z (any case) on a US keyboard: Ctrl and Alt
// chords follow the host's layout, so a host names the letter it typed.
PcKey LetterKey(char letter);

}  // namespace host
