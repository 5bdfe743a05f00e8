// SPDX-License-Identifier: GPL-2.0-or-later
#include "zechomat/app/toolbar.h"

#include "platform/cp437.h"
#include "toolkit/mouse.h"
#include "zechomat/app/info.h"
#include "zechomat/bac/bac.h"
#include "zechomat/calculator/calculator.h"
#include "zechomat/datafiles/datafiles.h"
#include "zechomat/lexicon/lexicon.h"
#include "zechomat/shell/program.h"
#include "zechomat/shell/status.h"

namespace {

void Quit() { ProgramModule().QuitFlag = true; }

ToolbarButton Button(const char* icon, int x, std::string_view name, std::string_view action,
                     const char* hint, void (*run)()) {
  return {icon, IconControl(x, kToolbarY, name, action), hint, run};
}

}  // namespace

const std::array<ToolbarButton, 7> kToolbar = {{
    Button("END", 10, "Beenden", "Programm beenden", "PROGRAMM BEENDEN..", Quit),
    Button("LOAD", 45, "Laden", "Daten laden", "DATEN LADEN..", LoadDataFile),
    Button("SAVE", 80, "Speichern", "Daten speichern", "DATEN SPEICHERN..", SaveDataFile),
    Button("INFO", 130, "Info", "Produktinformation", "PRODUKT INFORMATION..", ShowProductInfo),
    Button("LEX", 165, "Lexikon", "Informationen zum Thema", "INFORMATIONEN ZUM THEMA..",
           ShowLexicon),
    Button("BLUT", 200, "Blutalkohol", "Blutalkoholkonzentration ermitteln", "BAK ERMITTELN..",
           RunBloodAlcoholWindow),
    Button("TRECH", 235, "Rechner", "Taschenrechner", "TASCHENRECHNER..", OpenMainCalculator),
}};

const Control& TitleCloseBox() {
  static const Control close{
      {5, 2, 30, 18}, {0, 0, 30, 20}, crButton, "Schließen"_cp, "Programm beenden"};
  return close;
}

bool MouseOnButton(const ToolbarButton& button) { return MouseOnControl(button.control); }

void ShowToolbarHint() {
  for (const ToolbarButton& button : kToolbar)
    if (MouseOnButton(button)) ShowStatus(button.hint);
}

void OpenMainCalculator() {
  OpenCalculator(100, 150);
  ShowHelpBar("R LS");
}
