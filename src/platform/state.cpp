#include <cstdio>
#include <string>

#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/memory.h"
#include "platform/mouse_host.h"
#include "platform/trace.h"
#include "platform/vga.h"

namespace pc {
namespace {

constexpr int kColumns = 80;
constexpr int kRows = 25;

std::string Bool(bool b) { return b ? "true" : "false"; }
std::string Num(long n) { return std::to_string(n); }

std::string Mode() { return vga::Mode() == 0x12 ? "\"graphics\"" : "\"text\""; }

std::string CursorJson() {
  int column = Peek(kBiosDataSegment, kCursorPosition) + 1;
  int row = Peek(kBiosDataSegment, kCursorPosition + 1) + 1;
  bool visible = vga::Mode() != 0x12 && vga::CursorShown();
  return "{\"col\": " + Num(column) + ", \"row\": " + Num(row) + ", \"visible\": " + Bool(visible) +
         "}";
}

}  // namespace

std::string StateJson() {
  std::string palette;
  for (int c = 0; c < 16; ++c) {
    vga::Rgb6 rgb = vga::ShownColour(c);
    if (c) palette += ", ";
    palette += "[" + Num(rgb.r) + ", " + Num(rgb.g) + ", " + Num(rgb.b) + "]";
  }
  int x1, y1, x2, y2;
  mouse::Range(x1, y1, x2, y2);
  std::string mouse = "{\"present\": " + Bool(mouse::Installed()) +
                      ", \"visible\": " + Bool(mouse::PointerVisible()) +
                      ", \"x\": " + Num(mouse::X()) + ", \"y\": " + Num(mouse::Y()) +
                      ", \"range\": [" + Num(x1) + ", " + Num(y1) + ", " + Num(x2) + ", " +
                      Num(y2) + "]}";
  uint8_t drive = dos::CurrentDrive();
  std::string letter(1, static_cast<char>('A' + drive % 26));
  std::string dir = letter + ":\\" + dos::CurrentDir(drive);
  std::string exitCode = ProgramHasEnded() ? Num(ProgramExitCode()) : "null";
  return "{\"mode\": " + Mode() + ", \"displayOn\": " + Bool(vga::DisplayOn()) +
         ", \"palette\": [" + palette + "], \"cursor\": " + CursorJson() + ", \"mouse\": " + mouse +
         ", \"drive\": " + trace::JsonString(letter + ":") +
         ", \"dir\": " + trace::JsonString(Utf8FromCp437(dir)) +
         ", \"keyboardStatus\": " + Num(Peek(kBiosDataSegment, kKeyboardStatus)) +
         ", \"keyboardBuffered\": " + Num(keyboard::Buffered()) +
         ", \"heapFree\": " + Num(dos::MemAvail()) + ", \"exitCode\": " + exitCode + "}\n";
}

std::string ScreenJson() {
  std::string rows, attrs;
  for (int r = 0; r < kRows; ++r) {
    std::string text, hex;
    for (int c = 0; c < kColumns; ++c) {
      auto o = static_cast<uint16_t>((r * kColumns + c) * 2);
      text.push_back(static_cast<char>(Peek(kTextSegment, o)));
      char buf[3];
      std::snprintf(buf, sizeof buf, "%02X", Peek(kTextSegment, static_cast<uint16_t>(o + 1)));
      hex += buf;
    }
    if (r) {
      rows += ",\n  ";
      attrs += ",\n  ";
    }
    rows += trace::JsonString(Utf8FromCp437(text));
    attrs += "\"" + hex + "\"";
  }
  return "{\"mode\": " + Mode() + ",\n \"rows\": [\n  " + rows + "],\n \"attrs\": [\n  " + attrs +
         "],\n \"cursor\": " + CursorJson() + "}\n";
}

}  // namespace pc
