// SPDX-License-Identifier: GPL-2.0-or-later
#include "install/install.h"

#include "common/services.h"
#include "install/console.h"
#include "install/menu.h"
#include "install/procedure.h"
#include "platform/crt.h"
#include "platform/memory.h"
#include "platform/semantics.h"

namespace crt = pc::crt;

int InstallMain() {
  crt::Init();
  pc::semantics::Screen("INSTALL");
  OpenPrinterFile();
  crt::SetCheckBreak(false);
  MenuModule().QuitFlag = false;
  SetPaletteColor(4, 0, 0, 34);  // the red of colour 4 becomes a dark blue
  CursorOff();
  DrawTitleScreen();
  ShowMessageLine("");
  DrawMenu();
  FindSourcePath();
  RunMenu();

  crt::TextBackground(0);
  crt::TextColor(7);
  crt::Window(1, 1, pc::kTextColumns, pc::kTextRows);
  SetPaletteColor(4, 42, 0, 0);
  crt::ClrScr();
  CursorOn();
  crt::Write("INSTALLATION ");
  crt::Write("ZECHOMAT 1.00");
  crt::Write(" BEENDET..");
  crt::WriteLn();
  crt::WriteLn();
  return 0;
}
