// SPDX-License-Identifier: GPL-2.0-or-later
#include <cstring>

#include "zechomat/bac/data.h"
#include "zechomat/shell/program.h"
#include "zechomat/shell/status.h"

void ResetData() {
  auto& Data = DataModule().Data;
  FlushKeyboard();
  ProgramModule().QuitFlag = false;
  DataModule().CurrentName = "NONAME";
  std::memset(Data.consumption, 0, sizeof Data.consumption);
  Data.rows[0] = {50, 4, 180};
  Data.rows[1] = {25, 10, 80};
  Data.rows[2] = {2, 40, 0};
}
