// SPDX-License-Identifier: GPL-2.0-or-later
#include <cstdio>
#include <string>

#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/host.h"
#include "platform/json.h"
#include "platform/keyboard.h"
#include "platform/memory.h"
#include "platform/mouse_host.h"
#include "platform/vga.h"

namespace pc {
namespace {

constexpr int kColumns = kTextColumns;
constexpr int kRows = kTextRows;

using json::Json;

Json Mode() { return vga::Mode() == kGraphicsMode ? "graphics" : "text"; }

Json CursorJson() {
  int column = Peek(kBiosDataSegment, kCursorPosition) + 1;
  int row = Peek(kBiosDataSegment, kCursorPosition + 1) + 1;
  bool visible = vga::Mode() != kGraphicsMode && vga::CursorShown();
  return Json{{"col", column}, {"row", row}, {"visible", visible}};
}

}  // namespace

std::string StateJson() {
  Json palette = Json::array();
  for (int c = 0; c < 16; ++c) {
    vga::Rgb6 rgb = vga::ShownColour(c);
    palette.push_back(Json::array({rgb.r, rgb.g, rgb.b}));
  }
  int x1, y1, x2, y2;
  mouse::Range(x1, y1, x2, y2);
  Json mouse{{"present", mouse::Installed()},
             {"visible", mouse::PointerVisible()},
             {"x", mouse::X()},
             {"y", mouse::Y()},
             {"range", {x1, y1, x2, y2}}};
  uint8_t drive = dos::CurrentDrive();
  std::string letter(1, static_cast<char>('A' + drive % 26));
  std::string dir = letter + ":\\" + dos::CurrentDir(drive);
  Json exitCode = ProgramHasEnded() ? Json(ProgramExitCode()) : Json(nullptr);
  Json state{{"mode", Mode()},
             {"displayOn", vga::DisplayOn()},
             {"palette", palette},
             {"cursor", CursorJson()},
             {"mouse", mouse},
             {"drive", letter + ":"},
             {"dir", Utf8FromCp437(dir)},
             {"keyboardStatus", Peek(kBiosDataSegment, kKeyboardStatus)},
             {"keyboardBuffered", keyboard::Buffered()},
             {"heapFree", dos::MemAvail()},
             {"exitCode", exitCode}};
  return json::Line(state) + "\n";
}

std::string ScreenJson() {
  Json rows = Json::array(), attrs = Json::array();
  for (int r = 0; r < kRows; ++r) {
    std::string text, hex;
    for (int c = 0; c < kColumns; ++c) {
      auto o = static_cast<uint16_t>((r * kColumns + c) * 2);
      text.push_back(static_cast<char>(Peek(kTextSegment, o)));
      char buf[3];
      std::snprintf(buf, sizeof buf, "%02X", Peek(kTextSegment, static_cast<uint16_t>(o + 1)));
      hex += buf;
    }
    rows.push_back(Utf8FromCp437(text));
    attrs.push_back(hex);
  }
  Json screen{{"mode", Mode()}, {"rows", rows}, {"attrs", attrs}, {"cursor", CursorJson()}};
  return json::Tall(screen) + "\n";
}

}  // namespace pc
