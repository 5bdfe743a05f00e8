#include "toolkit/mouse.h"
#include "zechomat/bac/bac.h"
#include "zechomat/calculator/calculator.h"
#include "zechomat/datafiles/datafiles.h"
#include "zechomat/lexicon/lexicon.h"
#include "zechomat/shell/events.h"
#include "zechomat/shell/info.h"
#include "zechomat/shell/startup.h"
#include "zechomat/shell/status.h"

namespace {

void OpenMainCalculator() {
  OpenCalculator(100, 150);
  ShowHelpBar("R LS");
}

}  // namespace

void MainDispatch() {
  uint8_t e = ReadEvent();
  // Each rectangle asks for the pointer afresh: after a dialog has returned,
  // the later ones are tested where the pointer is now.
  if (e == evClick) {
    if (MouseInRect(10, 30, 40, 60)) QuitFlag = true;
    if (MouseInRect(0, 0, 30, 20)) QuitFlag = true;
    if (MouseInRect(45, 30, 75, 60)) LoadDataFile();
    if (MouseInRect(80, 30, 110, 60)) SaveDataFile();
    if (MouseInRect(130, 30, 160, 60)) ShowProductInfo();
    if (MouseInRect(165, 30, 195, 60)) ShowLexicon();
    if (MouseInRect(200, 30, 230, 60)) RunBloodAlcoholWindow();
    if (MouseInRect(235, 30, 265, 60)) OpenMainCalculator();
  } else if (e == evCalculator) {
    OpenMainCalculator();
  } else if (e == evLoad) {
    LoadDataFile();
  } else if (e == evSave) {
    SaveDataFile();
  }
}
