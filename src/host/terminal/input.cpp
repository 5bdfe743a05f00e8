// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/terminal/input.h"

#include <cstdint>

namespace host::terminal {
namespace {

InputEvent Key(std::string name, int modifiers = 1) {
  InputEvent e;
  e.kind = InputEvent::kKey;
  e.key = std::move(name);
  // xterm's modifier parameter: 1 + (1 Shift, 2 Alt, 4 Ctrl, 8 Meta).
  int m = modifiers > 0 ? modifiers - 1 : 0;
  e.shift = m & 1;
  e.alt = m & (2 | 8);
  e.ctrl = m & 4;
  return e;
}

InputEvent Char(char32_t ch) {
  InputEvent e;
  e.kind = InputEvent::kChar;
  e.ch = ch;
  return e;
}

// A C0 control byte as a key; false for those that name none.
bool ControlKey(uint8_t b, InputEvent& e) {
  switch (b) {
    case 0x08:
    case 0x7F:
      e = Key("Backspace");
      return true;
    case 0x09:
      e = Key("Tab");
      return true;
    case 0x0D:
      e = Key("Enter");
      return true;
    case 0x1B:
      e = Key("Esc");
      return true;
    default:
      if (b >= 0x01 && b <= 0x1A) {
        e = Key(std::string("Ctrl-") + static_cast<char>('A' + b - 1));
        return true;
      }
      return false;
  }
}

// The key of `~` sequences' first number.
const char* TildeKey(int n) {
  switch (n) {
    case 1:
    case 7:
      return "Home";
    case 2:
      return "Ins";
    case 3:
      return "Del";
    case 4:
    case 8:
      return "End";
    case 5:
      return "PgUp";
    case 6:
      return "PgDn";
    case 11:
      return "F1";
    case 12:
      return "F2";
    case 13:
      return "F3";
    case 14:
      return "F4";
    case 15:
      return "F5";
    case 17:
      return "F6";
    case 18:
      return "F7";
    case 19:
      return "F8";
    case 20:
      return "F9";
    case 21:
      return "F10";
    case 23:
      return "F11";
    case 24:
      return "F12";
    default:
      return nullptr;
  }
}

// The key of a final letter (CSI or SS3): cursor keys, Home, End, F1..F4.
const char* LetterKey(char f) {
  switch (f) {
    case 'A':
      return "Up";
    case 'B':
      return "Down";
    case 'C':
      return "Right";
    case 'D':
      return "Left";
    case 'H':
      return "Home";
    case 'F':
      return "End";
    case 'P':
      return "F1";
    case 'Q':
      return "F2";
    case 'R':
      return "F3";
    case 'S':
      return "F4";
    case 'M':
      return "Enter";  // the keypad's Enter in application mode
    default:
      return nullptr;
  }
}

// The length of the UTF-8 sequence that begins with `b`; 0 for a stray byte.
int Utf8Length(uint8_t b) {
  if (b < 0x80) return 1;
  if (b >= 0xC2 && b < 0xE0) return 2;
  if (b >= 0xE0 && b < 0xF0) return 3;
  if (b >= 0xF0 && b < 0xF5) return 4;
  return 0;
}

char32_t DecodeUtf8(std::string_view s, size_t at, int n) {
  auto b = static_cast<uint8_t>(s[at]);
  char32_t u = n == 1 ? b : b & (0x3F >> (n - 1));
  for (int k = 1; k < n; ++k) {
    auto c = static_cast<uint8_t>(s[at + k]);
    if ((c & 0xC0) != 0x80) return 0xFFFD;
    u = (u << 6) | (c & 0x3F);
  }
  return u;
}

// A CSI sequence's parts; the key, mouse report or reply it is.
void Csi(char marker, const std::vector<int>& p, const std::string& inter, char final,
         std::vector<InputEvent>& out) {
  auto param = [&](size_t k, int fallback) { return k < p.size() && p[k] >= 0 ? p[k] : fallback; };
  if (marker == 0 && inter.empty()) {
    if (const char* k = LetterKey(final)) {
      out.push_back(Key(k, param(1, 1)));
      return;
    }
    if (final == 'Z') {
      InputEvent e = Key("Tab");
      e.shift = true;
      out.push_back(e);
      return;
    }
    if (final == '~') {
      if (const char* k = TildeKey(param(0, 0))) out.push_back(Key(k, param(1, 1)));
      return;  // bracketed paste marks and others carry no key
    }
    if (final == 'u') {
      // The kitty keyboard protocol: Unicode key code ; modifiers.
      int code = param(0, 0), mods = param(1, 1);
      InputEvent e;
      if (code == 27 || code == 13 || code == 9 || code == 127 || code == 8) {
        ControlKey(static_cast<uint8_t>(code), e);
        InputEvent m = Key("", mods);
        e.shift = m.shift;
        e.alt = m.alt;
        e.ctrl = m.ctrl;
        out.push_back(e);
        return;
      }
      if (code < 32) return;
      InputEvent m = Key("", mods);
      if (m.ctrl && code < 128 && ((code | 0x20) >= 'a' && (code | 0x20) <= 'z')) {
        e = Key(std::string("Ctrl-") + static_cast<char>((code | 0x20) - 'a' + 'A'), mods);
        out.push_back(e);
        return;
      }
      e = Char(static_cast<char32_t>(code));
      e.alt = m.alt;
      e.ctrl = m.ctrl;
      out.push_back(e);
      return;
    }
  }
  if (marker == '<' && (final == 'M' || final == 'm') && p.size() >= 3) {
    InputEvent e;
    e.kind = InputEvent::kMouse;
    int b = param(0, 0);
    if (b & 64) return;  // the wheel
    e.motion = b & 32;
    int button = b & 3;
    e.button = button == 3 ? -1 : button;
    e.press = final == 'M' && !e.motion;
    e.shift = b & 4;
    e.alt = b & 8;
    e.ctrl = b & 16;
    e.x = param(1, 1);
    e.y = param(2, 1);
    out.push_back(e);
    return;
  }
  InputEvent e;
  e.kind = InputEvent::kReply;
  e.introducer = '[';
  e.marker = marker;
  e.params = p;
  e.intermediates = inter;
  e.final = final;
  out.push_back(e);
}

}  // namespace

bool InputDecoder::DecodeOne(std::string_view s, size_t& i, bool atEnd,
                             std::vector<InputEvent>& out) {
  auto b = static_cast<uint8_t>(s[i]);
  if (b != 0x1B) {
    InputEvent e;
    if (b < 0x20 || b == 0x7F) {
      if (ControlKey(b, e)) out.push_back(e);
      ++i;
      return true;
    }
    int n = Utf8Length(b);
    if (n == 0) {
      ++i;
      return true;
    }
    if (i + n > s.size()) return false;
    out.push_back(Char(DecodeUtf8(s, i, n)));
    i += n;
    return true;
  }
  // ESC at the very end: the Esc key, now.
  if (i + 1 >= s.size()) {
    if (!atEnd) return false;
    out.push_back(Key("Esc"));
    ++i;
    return true;
  }
  char next = s[i + 1];
  if (next == '[') {
    size_t k = i + 2;
    char marker = 0;
    if (k < s.size() && s[k] >= 0x3C && s[k] <= 0x3F) marker = s[k++];
    std::vector<int> params;
    int value = -1;
    std::string inter;
    for (; k < s.size(); ++k) {
      char c = s[k];
      if (c >= '0' && c <= '9') {
        value = (value < 0 ? 0 : value) * 10 + (c - '0');
        if (value > 1000000) value = 1000000;
      } else if (c == ';' || c == ':') {
        params.push_back(value);
        value = -1;
      } else if (c >= 0x20 && c <= 0x2F) {
        inter += c;
      } else if (c >= 0x40 && c <= 0x7E) {
        if (value >= 0 || !params.empty()) params.push_back(value);
        Csi(marker, params, inter, c, out);
        i = k + 1;
        return true;
      } else {
        // Not a control sequence after all: drop the introducer.
        i = k;
        return true;
      }
    }
    return false;
  }
  if (next == 'O') {
    if (i + 2 >= s.size()) return false;
    if (const char* k = LetterKey(s[i + 2])) out.push_back(Key(k));
    i += 3;
    return true;
  }
  if (next == '_' || next == 'P' || next == ']') {
    // A string up to ST (ESC \) or BEL.
    for (size_t k = i + 2; k < s.size(); ++k) {
      bool bel = s[k] == '\a';
      bool st = s[k] == 0x1B && k + 1 < s.size() && s[k + 1] == '\\';
      if (s[k] == 0x1B && k + 1 >= s.size()) return false;
      if (!bel && !st) continue;
      InputEvent e;
      e.kind = InputEvent::kReply;
      e.introducer = next;
      e.text = std::string(s.substr(i + 2, k - i - 2));
      out.push_back(e);
      i = k + (st ? 2 : 1);
      return true;
    }
    return false;
  }
  if (next == 0x1B) {
    out.push_back(Key("Esc"));
    ++i;
    return true;
  }
  // ESC before a key: that key with Alt.
  size_t k = i + 1;
  std::vector<InputEvent> inner;
  if (!DecodeOne(s, k, atEnd, inner)) return false;
  for (InputEvent& e : inner) {
    e.alt = true;
    out.push_back(e);
  }
  i = k;
  return true;
}

void InputDecoder::Feed(std::string_view bytes, std::vector<InputEvent>& out) {
  pending_.append(bytes);
  std::string_view s = pending_;
  size_t i = 0;
  while (i < s.size())
    if (!DecodeOne(s, i, true, out)) break;
  pending_.erase(0, i);
  // A sequence that never ends is no sequence: do not hoard bytes.
  if (pending_.size() > 65536) pending_.clear();
}

void InputDecoder::Flush(std::vector<InputEvent>& out) {
  if (pending_.empty()) return;
  std::string rest;
  rest.swap(pending_);
  // What began a sequence is taken as keys: ESC and one byte is that key
  // with Alt, else Esc and then the rest by itself.
  if (rest[0] == 0x1B && rest.size() == 2) {
    InputEvent e = Char(static_cast<unsigned char>(rest[1]));
    e.alt = true;
    out.push_back(e);
    return;
  }
  size_t i = 0;
  if (rest[0] == 0x1B) {
    out.push_back(Key("Esc"));
    i = 1;
  }
  std::string_view s(rest);
  while (i < s.size()) {
    size_t before = i;
    if (!DecodeOne(s, i, true, out)) {
      i = before + 1;  // a cut-off character: dropped
    }
  }
}

}  // namespace host::terminal
