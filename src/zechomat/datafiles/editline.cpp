// SPDX-License-Identifier: GPL-2.0-or-later
#include <algorithm>
#include <cstdio>
#include <string>

#include "common/keys.h"
#include "common/text.h"
#include "platform/crt.h"
#include "platform/graph.h"
#include "platform/semantics.h"
#include "toolkit/draw.h"
#include "zechomat/datafiles/datafiles.h"
#include "zechomat/shell/status.h"

namespace g = pc::graph;

namespace {

constexpr unsigned char kOe = 148, kOeUpper = 153, kAe = 132, kAeUpper = 142, kUe = 129,
                        kUeUpper = 154, kSharpS = 225;

std::string CounterText(int free) {
  char text[16];
  std::snprintf(text, sizeof text, "%3d", free);
  return text;
}

// The character a printable key gives in `mode`, or 0 when it gives none.
unsigned char Produce(unsigned char c, uint8_t mode) {
  const bool numeric = mode == emInteger || mode == emDecimal;
  if (c >= 'a' && c <= 'z') return numeric ? 0 : static_cast<unsigned char>(c - 'a' + 'A');
  if (c == ',') return mode == emDecimal || mode == emDate ? '.' : ',';
  if (c == '-') return numeric ? 0 : c;
  if (c >= 32 && c <= 43) return numeric ? 0 : c;
  if (c >= 58 && c <= 96) return numeric ? 0 : c;
  if (c == '.') return mode == emInteger ? 0 : c;
  if (c >= '0' && c <= '9') return mode == emAlpha ? 0 : c;
  if (c == kOe || c == kOeUpper) return kOeUpper;
  if (c == kAe || c == kAeUpper) return kAeUpper;
  if (c == kUe || c == kUeUpper) return kUeUpper;
  if (c == kSharpS) return kSharpS;
  return 0;
}

struct Field {
  int x0, y0;
  uint8_t maxLen;

  void Clear() const {
    g::MoveTo(x0, y0);
    g::SetFillStyle(g::SolidFill, 0);
    EraseCells(maxLen);
  }
  void Draw(const std::string& text) const {
    if (text == CancelMark) return;
    g::SetColor(7);
    g::OutTextXY(x0, y0, text);
  }
  void Mark(int cursorX, int colour) const {
    g::SetColor(colour);
    g::Line(cursorX, y0 + 8, cursorX + 8, y0 + 8);
    g::SetColor(7);
  }
};

}  // namespace

void ShowEditStatus(std::string_view counter, bool insert) {
  DrawPanel(0, 0, 8, 510, 462, 550, 477, "");
  g::SetColor(7);
  g::OutTextXY(520, 466, counter);
  pc::semantics::Value({510, 462, 550, 477}, "Freie Zeichen",
                       counter.substr(std::min(counter.find_first_not_of(' '), counter.size())));
  DrawPanel(1, 7, 0, 555, 462, 630, 477, "");
  g::SetColor(7);
  if (insert) g::OutTextXY(567, 466, "INSERT");
  g::SetFillStyle(g::SolidFill, 0);
}

void EditLine(std::string& result, uint8_t maxLen, uint8_t mode, const std::string& initial) {
  FlushKeyboard();
  const Field field{g::GetX(), g::GetY(), maxLen};
  bool insert = false;
  DrawPanel(0, 0, 8, 500, 460, 639, 479, "");
  ShowEditStatus(CounterText(maxLen - static_cast<int>(initial.size())), insert);
  g::SetColor(7);

  std::string buffer;
  int cursorX = field.x0;
  while (true) {
    field.Clear();
    buffer = initial;
    int cursor = 0;
    field.Draw(buffer);
    bool ended = false;
    while (!ended) {
      cursorX = field.x0 + 8 * cursor;
      field.Mark(cursorX, 7);
      pc::semantics::Edit({field.x0, field.y0, field.x0 + 8 * maxLen, field.y0 + 8},
                          buffer == CancelMark ? "" : buffer, cursor, insert);
      const auto key = static_cast<unsigned char>(pc::crt::ReadKey());
      const int len = static_cast<int>(buffer.size());
      unsigned char ch = 0;
      if (key == 0) {
        switch (static_cast<unsigned char>(pc::crt::ReadKey())) {
          case scHome:
            cursor = 0;
            break;
          case scEnd:  // onto the last character
            cursor = len > 0 ? len - 1 : 0;
            break;
          case scLeft:
            if (cursor > 0) --cursor;
            break;
          case scRight:
            if (cursor < len) ++cursor;
            break;
          case scIns:
            insert = !insert;
            break;
          case scDel:
            if (cursor < len) buffer.erase(static_cast<size_t>(cursor), 1);
            break;
          default:
            break;
        }
      } else {
        switch (key) {
          case kcEnter:
            ended = true;
            break;
          case kcEscape:
            buffer = CancelMark;
            ended = true;
            break;
          case kcBackspace:
            if (cursor > 0) buffer.erase(static_cast<size_t>(cursor - 1), 1);
            cursor = static_cast<int>(buffer.size());
            break;
          case kcCtrlG:
            buffer = UpperText(buffer);
            break;
          case kcCtrlK:
            buffer = LowerText(buffer);
            break;
          case kcCtrlU:
            buffer = ReverseText(buffer);
            break;
          case kcCtrlL:
            buffer.clear();
            cursor = 0;
            field.Clear();
            field.Mark(cursorX, 0);
            break;
          default:
            ch = Produce(key, mode);
            break;
        }
      }
      if (ch != 0) {
        const int n = static_cast<int>(buffer.size());
        const auto c = static_cast<char>(ch);
        bool taken = false;
        if (n < maxLen) {
          if (cursor < n && insert)
            buffer.insert(static_cast<size_t>(cursor), 1, c);
          else if (cursor < n)
            buffer[static_cast<size_t>(cursor)] = c;
          else
            buffer += c;
          taken = true;
        } else if (!insert && cursor < n) {
          buffer[static_cast<size_t>(cursor)] = c;
          taken = true;
        }
        if (taken && cursor + 1 < maxLen) ++cursor;
      }
      // Esc replaces the text but not its length, so the counter stays.
      const int shownLen = buffer == CancelMark ? len : static_cast<int>(buffer.size());
      ShowEditStatus(CounterText(maxLen - shownLen), insert);
      field.Mark(cursorX, 0);
      cursorX = field.x0 + 8 * cursor;
      field.Clear();
      field.Draw(buffer);
    }
    if (AcceptText(mode, buffer)) break;
  }
  result = buffer;
  field.Mark(cursorX, 0);
  field.Clear();
  field.Draw(buffer);
  pc::semantics::EditEnd({field.x0, field.y0, field.x0 + 8 * maxLen, field.y0 + 8},
                         buffer == CancelMark ? "" : buffer);
  ShowDate();
}
