// SPDX-License-Identifier: GPL-2.0-or-later
#include "toolkit/mouse.h"
#include "zechomat/app/toolbar.h"
#include "zechomat/datafiles/datafiles.h"
#include "zechomat/shell/events.h"
#include "zechomat/shell/program.h"

void MainDispatch() {
  uint8_t e = ReadEvent();
  // Each rectangle asks for the pointer afresh: after a dialog has returned,
  // the later ones are tested where the pointer is now.
  if (e == evClick) {
    // The title bar's close box quits like END: both only set the flag, so
    // testing it first is testing it beside END.
    if (MouseOnControl(TitleCloseBox())) ProgramModule().QuitFlag = true;
    for (const ToolbarButton& button : kToolbar)
      if (MouseOnButton(button)) button.run();
  } else if (e == evCalculator) {
    OpenMainCalculator();
  } else if (e == evLoad) {
    LoadDataFile();
  } else if (e == evSave) {
    SaveDataFile();
  }
}
