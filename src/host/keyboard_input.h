// SPDX-License-Identifier: GPL-2.0-or-later
// What every host does alike with the host's keyboard: keys down and up,
// typed text, and the lock lamps.
#pragma once

#include <cstdint>
#include <string_view>

#include "host/keys.h"

namespace host {

class KeyboardInput {
 public:
  void Down(PcKey key);
  void Up(PcKey key);
  // Text the host's layout typed (UTF-8): printable ASCII as the US key that
  // gives it, other characters CP437 has as their CP437 codes; the rest is
  // dropped.
  void Type(std::string_view utf8);
  void Type(char32_t character);
  // The host's Num Lock and Caps Lock lamps: the PC's locks follow them,
  // except a lock the program has set itself since the host last touched
  // the keyboard, which stays as the program set it.
  void SyncLocks(bool numOn, bool capsOn);

 private:
  void Noted();
  // The lock bits as this host last left them; -1: not yet known.
  int locks_ = -1;
};

}  // namespace host
