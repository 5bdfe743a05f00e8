// SPDX-License-Identifier: GPL-2.0-or-later
#include "install/menu.h"

#include <string>

#include "common/keys.h"
#include "install/console.h"
#include "install/documentation.h"
#include "install/meaning.h"
#include "install/procedure.h"
#include "platform/cp437.h"
#include "platform/crt.h"
#include "platform/dos.h"
#include "platform/memory.h"
#include "platform/pc.h"

namespace crt = pc::crt;

MenuState& MenuModule() { return pc::ProgramMemory<MenuState>(); }

namespace {

constexpr auto kProgramName = "ZECHOMAT 1.00"_cp;

std::string Repeat(std::string_view piece, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += piece;
  return s;
}

// The 15 rows of the title box; all but the last fill the window's 57 columns.
std::string TitleBoxRow(int row) {
  switch (row) {
    case 1:
      return " " + "┌"_cp.str() + Repeat("─"_cp.view(), 53) + "┐"_cp.str() + " ";
    case 2:
      return " " + "│"_cp.str() + " I N S T A L L  1.75" + std::string(33, ' ') + "│"_cp.str() +
             " ";
    case 3:
      return "╒"_cp.str() + Repeat("═"_cp.view(), 55) + "╕"_cp.str();
    case 13:
      return "╘"_cp.str() + Repeat("═"_cp.view(), 55) + "╛"_cp.str();
    case 14:
      return " " + "│"_cp.str() + " FELDKIRCHNER SOFTWARE (C) 1995        OBERMOOSGRUND " +
             "│"_cp.str() + " ";
    case 15:
      return " " + "└"_cp.str() + Repeat("─"_cp.view(), 53) + "┘"_cp.str();
    default:
      return "│"_cp.str() + std::string(55, ' ') + "│"_cp.str();
  }
}

constexpr const char* kMenuEntries[5] = {
    "  PROGRAMM  INSTALLIEREN   ", "  DOKUMENTATION ANZEIGEN   ", "  DOKUMENTATION  DRUCKEN   ",
    "  AUTOREN KONTAKTADRESSE   ", "  INSTALLATION   BEENDEN   ",
};

// Each line is 36 characters: 17 blanks, then the text.
constexpr const char* kAuthorAddress[5] = {
    "                 HANS FELDKIRCHNER  ", "                 AM TORFSTICH 7     ",
    "                 85467 OBERMOOSGRUND", "                                    ",
    "                 TEL 089 / 99998 210",
};

void SetEntryAttribute(int entry, uint8_t attribute) {
  int row = 9 + entry;
  for (int column = 28; column <= 51; ++column)
    pc::Poke(pc::kTextSegment,
             static_cast<uint16_t>((row - 1) * pc::kTextRowBytes + (column - 1) * 2 + 1),
             attribute);
}

}  // namespace

int Random(int range) {
  auto& RandSeed = MenuModule().RandSeed;
  RandSeed = RandSeed * 134775813u + 1u;
  return static_cast<int>((static_cast<uint64_t>(RandSeed) * static_cast<uint32_t>(range)) >> 32);
}

void Randomize() {
  pc::dos::Time t = pc::dos::GetTime();
  MenuModule().RandSeed =
      static_cast<uint32_t>((t.second << 24) | (t.hundredths << 16) | (t.hour << 8) | t.minute);
}

void DrawTitleScreen() {
  crt::Window(1, 1, pc::kTextColumns, pc::kTextRows);
  crt::TextBackground(1);
  crt::ClrScr();
  crt::TextColor(4);
  for (int i = 0; i < 50; ++i) {
    int x = 1 + Random(70);
    int y = 1 + Random(24);
    crt::GotoXY(x, y);
    crt::Write(" " + kProgramName.str() + " ");
  }
  crt::Window(10, 6, 66, 20);  // the shadow
  crt::TextBackground(4);
  crt::ClrScr();
  crt::Window(12, 5, 68, 19);
  crt::TextBackground(7);
  crt::TextColor(0);
  crt::ClrScr();
  for (int row = 1; row <= 15; ++row) crt::Write(TitleBoxRow(row));
}

void DrawMenu() {
  crt::Window(14, 8, 66, 16);
  crt::TextBackground(7);
  crt::TextColor(0);
  crt::ClrScr();
  crt::Window(27, 10, 53, 15);
  for (const char* entry : kMenuEntries) crt::Write(entry);
}

void MarkMenuEntry(int previous, int selected) {
  if (previous != 0) SetEntryAttribute(previous, 0x70);
  SetEntryAttribute(selected, 0x97);
  DescribeMenu(selected);
}

void RunMenu() {
  auto& QuitFlag = MenuModule().QuitFlag;
  auto& LastKey = MenuModule().LastKey;
  Randomize();
  int previous = 0, selected = 1;
  MarkMenuEntry(0, 1);
  while (!QuitFlag) {
    LastKey = crt::ReadKey();
    if (LastKey == 0) {
      LastKey = crt::ReadKey();
      auto scan = static_cast<unsigned char>(LastKey);
      if (scan != scUp && scan != scDown) continue;
      previous = selected;
      selected += scan == scUp ? -1 : 1;
      if (selected < 1) selected = 1;
      if (selected > 5) selected = 5;
      MarkMenuEntry(previous, selected);
    } else if (LastKey == kcEnter) {
      switch (selected) {
        case 1:
          InstallProgram();
          break;
        case 2:
          ShowDocumentation();
          break;
        case 3:
          PrintDocumentation();
          break;
        case 4:
          ShowAuthorAddress();
          break;
        default:
          QuitFlag = true;
          break;
      }
      if (!QuitFlag) {
        selected = 1;
        previous = 0;
        MarkMenuEntry(0, 1);
      }
    }
  }
}

void ShowAuthorAddress() {
  crt::Window(14, 8, 66, 16);
  crt::TextBackground(7);
  crt::TextColor(15);
  crt::ClrScr();
  crt::GotoXY(1, 3);
  for (const char* line : kAuthorAddress) crt::WriteLn(line);
  ShowMessageLine("AUTORENADRESSE  [TASTE] = MENUE");
  MenuModule().LastKey = crt::ReadKey();
  DrawMenu();
}
