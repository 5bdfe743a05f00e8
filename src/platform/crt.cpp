// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/crt.h"

#include <algorithm>
#include <cstdint>

#include "platform/bios.h"
#include "platform/host.h"
#include "platform/machine.h"
#include "platform/memory.h"
#include "platform/semantics_state.h"

namespace pc::crt {
namespace {

uint16_t CellOffset(int column, int row) {
  return static_cast<uint16_t>(((row - 1) * kColumns + (column - 1)) * 2);
}

void PutCell(int column, int row, uint8_t ch, uint8_t attr) {
  uint16_t o = CellOffset(column, row);
  Poke(kTextSegment, o, ch);
  Poke(kTextSegment, static_cast<uint16_t>(o + 1), attr);
}

void CopyCell(int fromColumn, int fromRow, int toColumn, int toRow) {
  uint16_t from = CellOffset(fromColumn, fromRow), to = CellOffset(toColumn, toRow);
  Poke(kTextSegment, to, Peek(kTextSegment, from));
  Poke(kTextSegment, static_cast<uint16_t>(to + 1),
       Peek(kTextSegment, static_cast<uint16_t>(from + 1)));
}

void BlankRow(int row, int fromColumn) {
  Console& con = CurrentMachine().crt;
  for (int c = fromColumn; c <= con.x2; ++c) PutCell(c, row, ' ', con.attr);
  semantics::PaintedText({fromColumn, row, con.x2, row});
}

// Screen position of the cursor, 1-based; kept inside the window.
void Cursor(int& column, int& row) {
  Console& con = CurrentMachine().crt;
  uint8_t r = 0, c = 0;
  bios::GetCursorPosition(0, r, c);
  column = std::clamp(c + 1, con.x1, con.x2);
  row = std::clamp(r + 1, con.y1, con.y2);
}

void SetCursor(int column, int row) {
  bios::SetCursorPosition(0, static_cast<uint8_t>(row - 1), static_cast<uint8_t>(column - 1));
}

void ScrollUp() {
  Console& con = CurrentMachine().crt;
  for (int r = con.y1; r < con.y2; ++r)
    for (int c = con.x1; c <= con.x2; ++c) CopyCell(c, r + 1, c, r);
  semantics::PaintedText({con.x1, con.y1, con.x2, con.y2});
  BlankRow(con.y2, con.x1);
}

}  // namespace

void Init() {
  Console& con = CurrentMachine().crt;
  con = Console{};
  int column, row;
  Cursor(column, row);
  SetCursor(column, row);
}

void Window(int x1, int y1, int x2, int y2) {
  Console& con = CurrentMachine().crt;
  if (x1 < 1 || y1 < 1 || x2 > kColumns || y2 > kRows || x1 > x2 || y1 > y2) return;
  con.x1 = x1;
  con.y1 = y1;
  con.x2 = x2;
  con.y2 = y2;
  SetCursor(x1, y1);
}

void TextColor(int colour) {
  Console& con = CurrentMachine().crt;
  uint8_t fore = static_cast<uint8_t>((colour & 0x0F) | (colour > 15 ? 0x80 : 0));
  con.attr = static_cast<uint8_t>((con.attr & 0x70) | fore);
}

void TextBackground(int colour) {
  Console& con = CurrentMachine().crt;
  con.attr = static_cast<uint8_t>((con.attr & 0x8F) | ((colour & 0x07) << 4));
}

int TextAttr() { return CurrentMachine().crt.attr; }

void ClrScr() {
  Console& con = CurrentMachine().crt;
  for (int r = con.y1; r <= con.y2; ++r) BlankRow(r, con.x1);
  SetCursor(con.x1, con.y1);
}

void ClrEol() {
  int column, row;
  Cursor(column, row);
  BlankRow(row, column);
}

void GotoXY(int x, int y) {
  Console& con = CurrentMachine().crt;
  if (x < 1 || y < 1 || x > con.x2 - con.x1 + 1 || y > con.y2 - con.y1 + 1) return;
  SetCursor(con.x1 + x - 1, con.y1 + y - 1);
}

int WhereX() {
  Console& con = CurrentMachine().crt;
  int column, row;
  Cursor(column, row);
  return column - con.x1 + 1;
}

int WhereY() {
  Console& con = CurrentMachine().crt;
  int column, row;
  Cursor(column, row);
  return row - con.y1 + 1;
}

void InsLine() {
  Console& con = CurrentMachine().crt;
  int column, row;
  Cursor(column, row);
  for (int r = con.y2; r > row; --r)
    for (int c = con.x1; c <= con.x2; ++c) CopyCell(c, r - 1, c, r);
  semantics::PaintedText({con.x1, row, con.x2, con.y2});
  BlankRow(row, con.x1);
}

void Write(std::string_view text) {
  Console& con = CurrentMachine().crt;
  int column, row;
  Cursor(column, row);
  auto lineFeed = [&row, &con] {
    if (row < con.y2) {
      ++row;
    } else {
      ScrollUp();
    }
  };
  for (char ch : text) {
    switch (static_cast<uint8_t>(ch)) {
      case 7:  // BEL: the PC has no speaker here
        break;
      case 8:
        if (column > con.x1) --column;
        break;
      case 10:
        lineFeed();
        break;
      case 13:
        column = con.x1;
        break;
      default:
        PutCell(column, row, static_cast<uint8_t>(ch), con.attr);
        if (++column > con.x2) {
          column = con.x1;
          lineFeed();
        }
    }
  }
  SetCursor(column, row);
}

void WriteLn(std::string_view text) {
  Write(text);
  Write("\r\n");
}

bool KeyPressed() { return CurrentMachine().crt.pendingScan >= 0 || bios::KeyAvailable(); }

char ReadKey() {
  Console& con = CurrentMachine().crt;
  if (con.pendingScan >= 0) {
    char scan = static_cast<char>(con.pendingScan);
    con.pendingScan = -1;
    return scan;
  }
  uint16_t word = bios::ReadKey();
  char ch = static_cast<char>(word & 0xFF);
  if (ch == 0) con.pendingScan = word >> 8;
  return ch;
}

void Delay(unsigned milliseconds) { CurrentHost().Delay(milliseconds); }

// Ctrl-Break never aborts a program on this PC, so there is nothing to switch.
void SetCheckBreak(bool) {}

}  // namespace pc::crt
