// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/terminal/deliver.h"

#include <algorithm>
#include <string>

#include "host/keys.h"
#include "platform/cp437.h"
#include "platform/keyboard.h"

namespace host::terminal {
namespace {

namespace kb = pc::keyboard;

// The terminal's key names are the input scripts' short names (Up, PgDn,
// F10) and Ctrl-A .. Ctrl-Z; the hosts' one key table says which PC key each is.
bool Lookup(const std::string& name, uint8_t& scan, bool& extended) {
  if (const host::HostKey* key = host::KeyByShortName(name)) {
    scan = key->pc.scan;
    extended = key->pc.extended;
    return true;
  }
  if (name.size() == 6 && name.compare(0, 5, "Ctrl-") == 0 && name[5] >= 'A' && name[5] <= 'Z') {
    scan = host::LetterKey(name[5]).scan;
    extended = false;
    return true;
  }
  return false;
}

// Holds the modifiers of `e` down around `press`.
template <typename F>
void WithModifiers(bool shift, bool ctrl, bool alt, F press) {
  if (shift) kb::KeyDown(kb::kLeftShift);
  if (ctrl) kb::KeyDown(kb::kCtrl);
  if (alt) kb::KeyDown(kb::kAlt);
  press();
  if (alt) kb::KeyUp(kb::kAlt);
  if (ctrl) kb::KeyUp(kb::kCtrl);
  if (shift) kb::KeyUp(kb::kLeftShift);
}

}  // namespace

bool DeliverKey(const InputEvent& e) {
  if (e.kind == InputEvent::kKey) {
    uint8_t scan = 0;
    bool extended = false;
    if (!Lookup(e.key, scan, extended)) return false;
    bool ctrl = e.ctrl || e.key.compare(0, 5, "Ctrl-") == 0;
    WithModifiers(e.shift, ctrl, e.alt, [&] {
      kb::KeyDown(scan, extended);
      kb::KeyUp(scan, extended);
    });
    return true;
  }
  if (e.kind != InputEvent::kChar) return false;
  if (e.ch >= 32 && e.ch <= 126) {
    if (!e.alt) {
      kb::TypeUsCharacter(static_cast<uint8_t>(e.ch));
      return true;
    }
    // Alt with a letter or digit: the key itself, as a PC gives Alt chords.
    uint8_t scan = 0;
    bool shift = false;
    if (!kb::KeyForCharacter(static_cast<uint8_t>(e.ch), scan, shift)) return false;
    WithModifiers(shift, false, true, [&] {
      kb::KeyDown(scan);
      kb::KeyUp(scan);
    });
    return true;
  }
  int c = pc::Cp437FromUnicode(e.ch);
  if (c < 128) return false;
  kb::TypeCharacter(static_cast<uint8_t>(c));
  return true;
}

void MousePosition(const InputEvent& e, const MouseGeometry& g, int& x, int& y) {
  if (g.text) {
    // A cell of the 80 x 25 screen: its centre in the driver's units, 8 per
    // column, and 8 per row in a range of 200 lines, else 480 over the 25 rows.
    int col = g.pixels ? (e.x - 1) / std::max(g.cellWidth, 1) : e.x - 1;
    int row = g.pixels ? (e.y - 1) / std::max(g.cellHeight, 1) : e.y - 1;
    col = std::clamp(col, 0, 79);
    row = std::clamp(row, 0, 24);
    x = col * 8 + 4;
    y = g.rows200 ? row * 8 + 4 : row * 480 / 25 + 9;
    return;
  }
  if (g.pixels) {
    x = e.x - 1;
    y = e.y - 1;
  } else {
    x = (e.x - 1) * g.cellWidth + g.cellWidth / 2;
    y = (e.y - 1) * g.cellHeight + g.cellHeight / 2;
  }
  x = std::clamp(x, 0, 639);
  y = std::clamp(y, 0, 479);
}

int DriverButton(int b) {
  switch (b) {
    case 0:
      return 0;
    case 1:
      return 2;
    case 2:
      return 1;
    default:
      return -1;
  }
}

}  // namespace host::terminal
