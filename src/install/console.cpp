// SPDX-License-Identifier: GPL-2.0-or-later
#include "install/console.h"

#include "common/keys.h"
#include "common/text.h"
#include "platform/bios.h"
#include "platform/crt.h"
#include "platform/semantics.h"

namespace crt = pc::crt;

namespace {

// The working window: the inside of the title box.
void RestoreWorkWindow() { crt::Window(14, 8, 66, 16); }

void MessageWindow() { crt::Window(16, 16, 64, 16); }

// The character a typed key puts into the field under `mode`; 0 for none.
char EditCharacter(unsigned char c, uint16_t mode) {
  bool numeric = mode == emInteger || mode == emDecimal;
  if (c >= 'a' && c <= 'z') return numeric ? 0 : static_cast<char>(c - 'a' + 'A');
  if ((c >= 32 && c <= 45) || (c >= 58 && c <= 96)) return numeric ? 0 : static_cast<char>(c);
  if (c == '.') return mode == emInteger ? 0 : '.';
  if (c >= '0' && c <= '9') return mode == emAlpha ? 0 : static_cast<char>(c);
  switch (c) {
    case 148:
    case 153:
      return static_cast<char>(153);  // Ö
    case 132:
    case 142:
      return static_cast<char>(142);  // Ä
    case 129:
    case 154:
      return static_cast<char>(154);  // Ü
    case 225:
      return static_cast<char>(225);  // ß
    default:
      return 0;
  }
}

}  // namespace

void CursorOn() { pc::bios::SetCursorShape(0x0708); }

void CursorOff() { pc::bios::SetCursorShape(0xFFFF); }

void ClearField(int16_t count) {
  int x = crt::WhereX(), y = crt::WhereY();
  if (count > 0) crt::Write(std::string(static_cast<size_t>(count), ' '));
  crt::GotoXY(x, y);
}

void ShowMessageLine(std::string_view text) {
  crt::TextBackground(7);
  crt::TextColor(1);
  MessageWindow();
  crt::ClrScr();
  crt::Write(text);
  pc::semantics::Status({16, 16, 64, 16}, text, text.starts_with("FEHLER"));
  RestoreWorkWindow();
}

bool ConsoleAskYesNo(std::string_view question) {
  int n = static_cast<int>(question.size());
  crt::TextBackground(7);
  crt::TextColor(4);
  MessageWindow();
  crt::ClrScr();
  crt::Write(question);
  pc::semantics::Question({16, 16, 64, 16}, question);
  crt::Window(n + 17, 16, n + 24, 16);
  crt::ClrScr();
  for (;;) {
    if (crt::KeyPressed()) {
      char c = crt::ReadKey();
      bool yes = c == 'J' || c == 'j';
      if (yes || c == 'N' || c == 'n') {
        MessageWindow();
        crt::ClrScr();
        RestoreWorkWindow();
        return yes;
      }
    } else {
      crt::ClrScr();
      crt::Write("[J/N]");
      crt::Delay(400);
      crt::ClrScr();
      crt::Write("[ / ]");
      crt::Delay(400);
    }
  }
}

std::string ConsoleEditLine(uint16_t maxLen, uint16_t mode, std::string_view initial) {
  const int x0 = crt::WhereX(), y0 = crt::WhereY();
  uint8_t screenRow = 0, screenColumn = 0;  // where the field stands on the screen
  pc::bios::GetCursorPosition(0, screenRow, screenColumn);
  const pc::semantics::Rect fieldCells{screenColumn + 1, screenRow + 1, screenColumn + maxLen,
                                       screenRow + 1};
  std::string buffer(initial);
  for (;;) {
    CursorOn();
    crt::GotoXY(x0, y0);
    ClearField(static_cast<int16_t>(maxLen));
    crt::Write(buffer);
    bool insert = false;
    size_t cursor = buffer.size();
    bool done = false;
    while (!done) {
      pc::semantics::Edit(fieldCells, buffer, static_cast<int>(cursor), insert);
      auto key = static_cast<unsigned char>(crt::ReadKey());
      char ch = 0;
      if (key == 0) {
        switch (static_cast<unsigned char>(crt::ReadKey())) {
          case scHome:
            cursor = 0;
            break;
          case scEnd:
            cursor = buffer.size();
            break;
          case scLeft:
            if (cursor > 0) --cursor;
            break;
          case scRight:
            if (cursor < buffer.size()) ++cursor;
            break;
          case scIns:
            insert = !insert;
            break;
          case scDel:
            if (cursor < buffer.size()) buffer.erase(cursor, 1);
            break;
          default:
            break;
        }
      } else if (key == kcEnter) {
        done = true;
      } else if (key == kcEscape) {
        buffer = CancelMark;
        done = true;
      } else if (key == kcBackspace) {
        if (cursor > 0) buffer.erase(cursor - 1, 1);
        cursor = buffer.size();
      } else if (key == kcCtrlG) {
        buffer = UpperText(buffer);
      } else if (key == kcCtrlL) {
        buffer.clear();
        cursor = 0;
        crt::GotoXY(x0, y0);
        ClearField(static_cast<int16_t>(maxLen));
      } else {
        ch = EditCharacter(key, mode);
      }
      if (ch != 0 && buffer.size() < maxLen) {
        if (cursor < buffer.size() && !insert)
          buffer[cursor] = ch;
        else
          buffer.insert(cursor, 1, ch);
        ++cursor;
      }
      if (buffer != CancelMark) {
        crt::GotoXY(x0, y0);
        crt::Write(buffer + " ");
        crt::GotoXY(x0 + static_cast<int>(cursor), y0);
      }
    }
    // Modes beyond a byte are unknown ones: they take only the empty text and the cancel mark.
    bool accepted = mode <= 0xFF ? AcceptText(static_cast<uint8_t>(mode), buffer, /*console=*/true)
                                 : buffer.empty() || buffer == CancelMark;
    if (accepted) break;
  }
  CursorOff();
  pc::semantics::EditEnd(fieldCells, buffer == CancelMark ? "" : buffer);
  return buffer;
}
