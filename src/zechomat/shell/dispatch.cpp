#include "toolkit/mouse.h"
#include "zechomat/bac/bac.h"
#include "zechomat/calculator/calculator.h"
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
    // The data-file dialogs (LOAD, SAVE) plug in here.
    if (MouseInRect(130, 30, 160, 60)) ShowProductInfo();
    // The lexicon viewer (LEX) plugs in here.
    if (MouseInRect(200, 30, 230, 60)) RunBloodAlcoholWindow();
    if (MouseInRect(235, 30, 265, 60)) OpenMainCalculator();
  } else if (e == evCalculator) {
    OpenMainCalculator();
  }
  // Ctrl-L and Ctrl-S plug in here with the data-file dialogs.
}
