// SPDX-License-Identifier: GPL-2.0-or-later
// The video half of the BIOS (INT 10h) and its fonts.
#include <cstring>

#include "platform/bios.h"
#include "platform/machine.h"
#include "platform/memory.h"
#include "platform/semantics_state.h"
#include "platform/trace.h"
#include "platform/vga.h"

// Generated at build time from the console fonts (tools/fontgen.cpp).
extern const unsigned char kFont8x8[256][8];
extern const unsigned char kFont8x16[256][16];

namespace pc::bios {
namespace {

constexpr int kColumns = kTextColumns;
constexpr uint32_t kTextPageBytes = 0x1000;
constexpr int kPages = 8;
constexpr int kCellHeight = 16;
constexpr int kBytesPerLine = vga::kWidth / 8;

bool GraphicsMode() { return vga::Mode() == kGraphicsMode; }
int Rows() { return GraphicsMode() ? vga::kHeight / kCellHeight : kTextRows; }

void PutTextCell(uint8_t page, int row, int column, uint8_t code, uint8_t attribute) {
  uint8_t* cell = Ram() + kTextMemory + page * kTextPageBytes + (row * kColumns + column) * 2;
  cell[0] = code;
  cell[1] = attribute;
}

// Mode 12h, 8 x 16 cells. Bit 7 XORs the glyph into what is there; without
// it the cell is painted in colour 0 first.
void PutGraphicsCell(int row, int column, uint8_t code, uint8_t attribute) {
  const uint8_t* glyph = Glyph8x16(code);
  int colour = attribute & 0x0F;
  bool exclusive = attribute & 0x80;
  for (int line = 0; line < kCellHeight; ++line) {
    int offset = (row * kCellHeight + line) * kBytesPerLine + column;
    for (int p = 0; p < 4; ++p) {
      uint8_t bits = ((colour >> p) & 1) ? glyph[line] : 0;
      uint8_t* plane = vga::Plane(p) + offset;
      *plane = exclusive ? static_cast<uint8_t>(*plane ^ bits) : bits;
    }
  }
}

void ScrollUp(uint8_t page) {
  if (GraphicsMode()) {
    int lineBytes = kCellHeight * kBytesPerLine;
    int screenBytes = vga::kHeight * kBytesPerLine;
    for (int p = 0; p < 4; ++p) {
      uint8_t* plane = vga::Plane(p);
      std::memmove(plane, plane + lineBytes, screenBytes - lineBytes);
      std::memset(plane + screenBytes - lineBytes, 0, lineBytes);
    }
    semantics::Painted({0, 0, vga::kWidth - 1, vga::kHeight - 1});
    return;
  }
  uint8_t* text = Ram() + kTextMemory + page * kTextPageBytes;
  int rowBytes = kColumns * 2;
  int rows = Rows();
  std::memmove(text, text + rowBytes, (rows - 1) * rowBytes);
  for (int i = 0; i < kColumns; ++i) {
    text[(rows - 1) * rowBytes + 2 * i] = ' ';
    text[(rows - 1) * rowBytes + 2 * i + 1] = 0x07;
  }
}

}  // namespace

void SetVideoMode(uint8_t mode) {
  vga::SetMode(mode);
  semantics::ModeSet();
}

void SetCursorShape(uint16_t cx) {
  vga::SetCursorShape(static_cast<uint8_t>(cx >> 8), static_cast<uint8_t>(cx & 0xFF));
}

void SetCursorPosition(uint8_t page, uint8_t row, uint8_t column) {
  if (page >= kPages) return;
  Poke(kBiosDataSegment, static_cast<uint16_t>(kCursorPosition + 2 * page), column);
  Poke(kBiosDataSegment, static_cast<uint16_t>(kCursorPosition + 2 * page + 1), row);
}

void GetCursorPosition(uint8_t page, uint8_t& row, uint8_t& column) {
  if (page >= kPages) page = 0;
  column = Peek(kBiosDataSegment, static_cast<uint16_t>(kCursorPosition + 2 * page));
  row = Peek(kBiosDataSegment, static_cast<uint16_t>(kCursorPosition + 2 * page + 1));
}

void SetDacRegister(uint16_t reg, uint8_t red, uint8_t green, uint8_t blue) {
  vga::SetDac(reg, {red, green, blue});  // it keeps the bits the DAC has
}

// Write modes 2 and 3 take the text as character and attribute pairs; BEL,
// BS, LF and CR act as controls, and writing past the last cell scrolls.
void WriteString(uint8_t writeMode, uint8_t page, uint8_t attribute, uint8_t row, uint8_t column,
                 std::string_view text) {
  trace::BiosText(row, column, attribute, text);
  if (writeMode > 3 || page >= kPages) return;
  bool graphics = GraphicsMode();
  int rows = Rows();
  if (row >= rows || column >= kColumns) return;
  bool pairs = writeMode >= 2;
  int r = row, c = column;
  // The cells written in graphics mode paint over the screen's meaning, one
  // run of a row at a time.
  int runRow = -1, runFirst = 0, runLast = 0;
  auto endRun = [&] {
    if (runRow >= 0)
      semantics::Painted({runFirst * 8, runRow * kCellHeight, runLast * 8 + 7,
                          runRow * kCellHeight + kCellHeight - 1});
    runRow = -1;
  };
  for (size_t i = 0; i < text.size(); i += pairs ? 2 : 1) {
    uint8_t code = static_cast<uint8_t>(text[i]);
    uint8_t attr = attribute;
    if (pairs) attr = i + 1 < text.size() ? static_cast<uint8_t>(text[i + 1]) : attribute;
    bool newLine = false;
    switch (code) {
      case 0x07:
        break;
      case 0x08:
        if (c > 0) --c;
        break;
      case 0x0A:
        newLine = true;
        break;
      case 0x0D:
        c = 0;
        break;
      default:
        if (graphics) {
          PutGraphicsCell(r, c, code, attr);
          if (runRow != r || c != runLast + 1) {
            endRun();
            runRow = r;
            runFirst = c;
          }
          runLast = c;
          // Text memory keeps a copy, so a screen dump shows what the
          // program wrote in graphics mode as well.
          if (page == 0 && r < kTextRows) PutTextCell(page, r, c, code, attr);
        } else {
          PutTextCell(page, r, c, code, attr);
        }
        if (++c == kColumns) {
          c = 0;
          newLine = true;
        }
        break;
    }
    if (newLine) {
      endRun();
      if (r + 1 < rows) {
        ++r;
      } else {
        ScrollUp(page);
      }
    }
  }
  endRun();
  vga::MarkChanged();
  if (writeMode & 1) SetCursorPosition(page, static_cast<uint8_t>(r), static_cast<uint8_t>(c));
}

const uint8_t* Glyph8x8(uint8_t code) { return kFont8x8[code]; }
const uint8_t* Glyph8x16(uint8_t code) { return kFont8x16[code]; }

}  // namespace pc::bios
