// SPDX-License-Identifier: GPL-2.0-or-later
#include "zechomat/app/startup.h"

#include <string>

#include "common/services.h"
#include "platform/cp437.h"
#include "platform/crt.h"
#include "platform/dos.h"
#include "platform/graph.h"
#include "platform/memory.h"
#include "platform/pc.h"
#include "toolkit/draw.h"
#include "toolkit/icons.h"
#include "toolkit/mouse.h"
#include "zechomat/app/meaning.h"
#include "zechomat/app/toolbar.h"
#include "zechomat/bac/data.h"
#include "zechomat/lexicon/lexicon.h"
#include "zechomat/shell/events.h"
#include "zechomat/shell/program.h"
#include "zechomat/shell/status.h"

namespace {

namespace crt = pc::crt;
namespace g = pc::graph;

constexpr auto kMakerNotice = "ZECHOMAT 1.01  (C) 1995 FELDKIRCHNER SOFTWARE, OBERMOOSGRUND"_cp;
// Exactly 47 characters: the width inside the exit screen's lower frame.
constexpr auto kReleaseNotice = " VOLLVERSION 1995 FREIGEGEBEN VON FELDKIRCHNER "_cp;
static_assert(kReleaseNotice.view().size() == 47);

std::string DirectoryOf(const std::string& path) {
  size_t end = path.find_last_of("\\:");
  std::string dir = end == std::string::npos ? std::string() : path.substr(0, end + 1);
  if (dir.empty() || dir.back() != '\\') dir += '\\';
  return dir;
}

// Reads both input status registers so the attribute controller expects an
// address next, then sets or clears its palette-address-source bit.
void SetDisplay(uint8_t value) {
  pc::DisableInterrupts();
  pc::PortIn(pc::kInputStatusPort);
  pc::PortIn(pc::kMonoInputStatusPort);
  pc::PortOut(pc::kAttributePort, value);
  pc::EnableInterrupts();
}

std::string Repeat(std::string_view piece, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += piece;
  return s;
}

}  // namespace

void FatalError(std::string_view message) {
  crt::ClrScr();
  crt::WriteLn(message);
  crt::WriteLn(kMakerNotice.view());
  crt::WriteLn();
  pc::Halt(0);
}

bool InitGraphics() {
  if (g::RegisterBGIdriver() < 0) return false;
  int driver = g::VGA, mode = g::VGAHi;
  g::InitGraph(driver, mode, "");
  if (g::GraphResult() != g::grOk) {
    g::CloseGraph();
    return false;
  }
  return true;
}

void ScreenOff() { SetDisplay(0x00); }
void ScreenOn() { SetDisplay(0x20); }

void DrawMainScreen() {
  DrawWindow(7, 6, 0, 0, 640, 25, "Z E C H O M A T");
  g::SetFillStyle(g::SolidFill, 6);
  g::Bar(0, 21, 639, 470);
  for (const ToolbarButton& button : kToolbar)
    DrawIcon(button.icon, button.control.box.x1, button.control.box.y1, 1);
  DrawPanel(0, 0, 8, 0, 445, 639, 459, "");
  DrawPanel(1, 0, 8, 360, 30, 620, 60, "");
  DrawBigText(361, 38, 2, 2, 15, "Moosgrund GmbH");
  DrawBigText(360, 37, 2, 2, 0, "Moosgrund GmbH");
  DescribeMainScreen();
}

void ShowExitScreen() {
  crt::Window(1, 1, pc::kTextColumns, pc::kTextRows);
  crt::TextBackground(0);
  crt::TextColor(7);
  crt::ClrScr();
  crt::Window(13, 4, 63, 14);
  crt::TextBackground(1);
  crt::ClrScr();

  // Every row is 51 characters, the window's width, so the cursor wraps
  // without line ends; the last row is one short so the window never scrolls.
  crt::Write(" ┌"_cp.view());
  crt::Write(Repeat("─"_cp.view(), 47));
  crt::Write("┐ "_cp.view());

  crt::Write(" │"_cp.view());
  crt::TextColor(3);
  crt::Write(" Z E C H O M A T   ");
  crt::Write("1.01");
  crt::Write("               FREEWARE ");
  crt::TextColor(7);
  crt::Write("│ "_cp.view());

  crt::Write("╒"_cp.view());
  crt::Write(Repeat("═"_cp.view(), 49));
  crt::Write("╕"_cp.view());

  crt::Write("│  ▒█████████ ▒███   ▒███ ▒████████▄  ▒█████████  │"_cp.view());
  crt::Write("│   ▒███   ▀▀ ▒████▄ ▒███  ▒███  ▀███  ▒███   ▀▀  │"_cp.view());
  crt::Write("│   ▒█████    ▒███▀██▒███  ▒███  ▒███  ▒█████     │"_cp.view());
  crt::Write("│   ▒███   ▄▄ ▒███  ▀████  ▒███  ▄███  ▒███   ▄▄  │"_cp.view());
  crt::Write("│  ▒█████████ ▒███   ▒███ ▒████████▀  ▒█████████  │"_cp.view());

  crt::Write("╘"_cp.view());
  crt::Write(Repeat("═"_cp.view(), 49));
  crt::Write("╛"_cp.view());

  crt::Write(" │"_cp.view());
  crt::TextColor(5);
  crt::Write(kReleaseNotice.view());
  crt::TextColor(7);
  crt::Write("│ "_cp.view());

  crt::Write(" └"_cp.view());
  crt::Write(Repeat("─"_cp.view(), 47));
  crt::Write("┘"_cp.view());

  crt::Window(1, 1, pc::kTextColumns, pc::kTextRows);
  crt::TextColor(7);
  crt::TextBackground(0);
  crt::GotoXY(1, 17);
}

int ZechomatMain() {
  auto& ProgramDir = ProgramModule().ProgramDir;
  crt::Init();
  StartToolkit();
  OpenPrinterFile();
  crt::SetCheckBreak(false);

  crt::ClrScr();
  crt::WriteLn(kMakerNotice.str() + " Bitte Warten ..");

  ProgramDir = DirectoryOf(pc::dos::ProgramPath());
  ResetData();

  if (!LoadIcons(ProgramDir + "ZECHOMAT.ICN")) FatalError("FEHLER: ICONS NICHT GEFUNDEN");
  if (!InitGraphics()) FatalError("FEHLER: GRAFIK KANN NICHT INSTALLIERT WERDEN");

  // The main screen is built while the display is blank and appears in one piece.
  ScreenOff();
  SetPaletteColor(6, 35, 35, 35);
  SetPaletteColor(7, 49, 49, 49);
  SetPaletteColor(8, 39, 39, 39);
  SetPaletteColor(14, 50, 40, 0);
  DrawMainScreen();
  ShowDate();
  ShowStatus("");
  ShowNameField(DataModule().CurrentName);
  ScreenOn();

  MouseReset();
  MouseSetRange(0, 0, 639, 479);
  MouseShow();
  LexiconModule().LexiconLoaded = false;
  ShowHelpBar("R LS");

  EventsModule().ShowHoverHint = ShowToolbarHint;
  while (!ProgramModule().QuitFlag) MainDispatch();

  MouseHide();
  g::CloseGraph();
  SetPaletteColor(8, 26, 26, 26);
  SetPaletteColor(6, 42, 21, 0);
  SetPaletteColor(3, 0, 42, 42);
  SetPaletteColor(14, 63, 63, 21);
  SetPaletteColor(7, 42, 42, 42);
  FlushKeyboard();
  ShowExitScreen();
  return 0;
}
