// SPDX-License-Identifier: GPL-2.0-or-later
#include <string>

#include "common/text.h"
#include "platform/cp437.h"
#include "platform/dos.h"
#include "toolkit/draw.h"
#include "toolkit/mouse.h"
#include "zechomat/bac/data.h"
#include "zechomat/datafiles/datafiles.h"
#include "zechomat/shell/program.h"
#include "zechomat/shell/status.h"

namespace {

std::string DataFilePath() {
  return ProgramModule().ProgramDir + DataModule().CurrentName + ".ZEC";
}

void DrawNameField() { ShowNameField(DataModule().CurrentName); }

}  // namespace

void LoadDataFile() {
  const std::string chosen = ChooseDataFile();
  MouseHide();
  if (chosen == CancelMark) {
    ShowStatus("FUNKTION LADEN ABGEBROCHEN..");
  } else if (!chosen.empty()) {
    DataModule().CurrentName = chosen.substr(0, 8);
    pc::dos::RecordFile file;
    if (!file.Reset(DataFilePath(), kDataRecordSize)) {
      ShowStatus("FEHLER: DATEI KANN NICHT GEÖFFNET WERDEN.."_cp.view());
    } else {
      ShowStatus("BITTE WARTEN, LADE DATEI..");
      DrawNameField();
      if (!file.ReadRecord(DataModule().Data.Bytes())) {
        ShowStatus("FEHLER: UNGÜLTIGES DATEIFORMAT"_cp.view());
        file.Close();
        ResetData();
        MouseShow();
        return;
      }
      file.Close();
      ShowStatus("OK - DATEN IM SPEICHER");
    }
  }
  MouseShow();
}

void SaveDataFile() {
  const std::string name = AskSaveName().substr(0, 8);
  MouseHide();
  if (name.empty() || name == CancelMark) {
    ShowStatus("SPEICHERN ABGEBROCHEN..");
  } else {
    DataModule().CurrentName = name;
    pc::dos::RecordFile file;
    if (!file.Rewrite(DataFilePath(), kDataRecordSize)) {
      ShowStatus("FEHLER: DATEI KANN NICHT GESCHRIEBEN WERDEN");
    } else {
      DrawNameField();
      const bool written = file.WriteRecord(DataModule().Data.Bytes());
      const bool closed = file.Close();
      if (written && closed) {
        ShowStatus("OK: DATEN GESPEICHERT");
      } else {
        // A short record that the close kept would only load as a damaged
        // file: remove it. A close that failed kept the file saved before.
        if (closed) pc::dos::Delete(DataFilePath());
        ShowStatus("FEHLER: DATEI KANN NICHT GESCHRIEBEN WERDEN");
      }
    }
  }
  MouseShow();
}
