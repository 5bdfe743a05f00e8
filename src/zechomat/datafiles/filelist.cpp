// SPDX-License-Identifier: GPL-2.0-or-later
#include <algorithm>
#include <iterator>
#include <optional>
#include <string>

#include "common/services.h"
#include "common/text.h"
#include "platform/bios.h"
#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/graph.h"
#include "platform/pc.h"
#include "toolkit/controls.h"
#include "toolkit/draw.h"
#include "toolkit/icons.h"
#include "toolkit/mouse.h"
#include "zechomat/datafiles/datafiles.h"
#include "zechomat/datafiles/meaning.h"
#include "zechomat/shell/events.h"
#include "zechomat/shell/program.h"
#include "zechomat/shell/status.h"

namespace g = pc::graph;

FileListState& FileListModule() { return pc::ProgramMemory<FileListState>(); }

namespace {

constexpr int kVisibleRows = 7;

// The disk transfer area of the scans.
struct ScanState {
  pc::dos::FindData dta;
};
pc::dos::FindData& ScanDta() { return pc::ProgramMemory<ScanState>().dta; }

void AddRow(const std::string& name) {
  FileListState& list = FileListModule();
  FileEntry& entry = list.FileTable[list.FileCount++];
  entry.FullName = name.substr(0, 12);
  const size_t point = entry.FullName.find('.');
  if (point == std::string::npos) {
    entry.BaseName = entry.FullName.substr(0, 8);
    entry.Extension.clear();
  } else {
    entry.BaseName = entry.FullName.substr(0, std::min<size_t>(point, 8));
    entry.Extension = entry.FullName.substr(point, 4);
  }
}

std::string SelectedName() {
  const FileListState& list = FileListModule();
  const int row = list.TopIndex + list.SelectedRow;
  return row <= list.FileCount ? list.FileTable[row - 1].BaseName : std::string();
}

void MoveUp() {
  auto& SelectedRow = FileListModule().SelectedRow;
  auto& TopIndex = FileListModule().TopIndex;
  if (SelectedRow > 1)
    --SelectedRow;
  else if (TopIndex > 0)
    --TopIndex;
  else
    return;
  DrawFileRows(SelectedRow);
}

void MoveDown() {
  auto& SelectedRow = FileListModule().SelectedRow;
  auto& FileCount = FileListModule().FileCount;
  auto& TopIndex = FileListModule().TopIndex;
  if (SelectedRow < kVisibleRows && SelectedRow < FileCount)
    ++SelectedRow;
  else if (TopIndex + kVisibleRows < FileCount)
    ++TopIndex;
  else
    return;
  DrawFileRows(SelectedRow);
}

// A typed name, or nothing when the field was left empty or cancelled.
std::optional<std::string> EditName() {
  MouseHide();
  g::MoveTo(190, 379);
  std::string typed;
  EditLine(typed, 8, emFree, "");
  MouseShow();
  if (typed.empty() || typed == CancelMark) return std::nullopt;
  return typed;
}

constexpr Box kFrame{100, 155, 370, 400};

// The dialog's controls; the list is told with its rows (DescribeFileRows).
struct FileDialogControls {
  Control close = CloseBoxControl(kFrame, {100, 155, 125, 175});
  Control up = IconControl(330, 185, "Nach oben", "Vorige Datei");
  Control down = IconControl(330, 310, "Nach unten", "Nächste Datei"_cp.view());
  Control load = IconControl(330, 360, "Laden", "Gewählte Datei laden"_cp.view());
  Control name = FieldControl({110, 375, 270, 390}, "Dateiname");
};
const FileDialogControls& Controls() {
  static const FileDialogControls controls;
  return controls;
}

void DrawIconControl(const char* icon, const Control& control) {
  DrawIcon(icon, control.box.x1, control.box.y1, 1);
}

std::string Padded(std::string text, size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

}  // namespace

void ScanDataFiles() {
  auto& FileCount = FileListModule().FileCount;
  FileCount = 0;
  pc::dos::SetDta(&ScanDta());
  if (!FileFound(ProgramModule().ProgramDir + "*.ZEC", 0x3F)) {
    ShowStatus("FEHLER");
    return;
  }
  // The table has room for 200 rows; further files are not listed.
  do {
    if (ScanDta().attribute & pc::dos::kVolumeLabel) continue;
    AddRow(ScanDta().name);
  } while (FileCount < kMaxFiles && FindNextFile());
}

int FileListThumb() {
  const FileListState& list = FileListModule();
  return list.TopIndex == 0
             ? 0
             : static_cast<int>(100.0 / (list.FileCount - kVisibleRows) * list.TopIndex);
}

void DrawFileRows(int selectedRow) {
  auto& TopIndex = FileListModule().TopIndex;
  MouseHide();
  g::SetFillStyle(g::SolidFill, 3);
  g::Bar(120, 208 + 16 * selectedRow, 220, 220 + 16 * selectedRow);
  for (int r = 1; r <= kVisibleRows && TopIndex + r <= FileListModule().FileCount; ++r) {
    const FileEntry& entry = FileListModule().FileTable[TopIndex + r - 1];
    const std::string text = Padded(Padded(entry.BaseName, 8) + entry.Extension, 13);
    pc::bios::WriteString(1, 0, r == selectedRow ? 0xCC : 0x03, static_cast<uint8_t>(13 + r), 15,
                          text);
  }
  SetVScrollThumb(FileListThumb(), 10, 6, 285, 185, 315, 340);
  DescribeFileRows(selectedRow);
  MouseShow();
}

std::string ChooseDataFile() {
  auto& TopIndex = FileListModule().TopIndex;
  auto& SelectedRow = FileListModule().SelectedRow;
  auto& FileCount = FileListModule().FileCount;
  ShowHelpBar("E  X");
  MouseHide();
  TopIndex = 0;
  SelectedRow = 1;
  ScanDataFiles();

  SaveUnder(95, 155, 370, 405);
  g::SetFillStyle(g::SolidFill, 0);
  g::Bar(95, 160, 100, 405);
  g::Bar(95, 400, 365, 405);
  const FileDialogControls& c = Controls();
  DrawWindow(7, 6, kFrame.x1, kFrame.y1, kFrame.x2, kFrame.y2, "LADEN");
  DescribeWindow(kFrame, "LADEN", c.close);
  DrawPanel(0, 0, 8, 110, 185, 275, 205, "DATEI LISTE");
  DrawPanel(1, 7, 0, 110, 218, 275, 340, "");
  DrawVScrollBar(1, 10, 6, 285, 185, 315, 340);
  DrawPanel(1, 7, 0, c.name.box.x1, c.name.box.y1, c.name.box.x2, c.name.box.y2,
            Padded("DATEI:", 18));
  DrawIconControl("AUP", c.up);
  DrawPanel(0, 0, 8, 330, 220, 360, 305, "");
  DrawIconControl("ADOWN", c.down);
  DrawIconControl("LOAD", c.load);
  for (const Control* control : {&c.up, &c.down, &c.load, &c.name}) DescribeControl(*control);
  if (FileCount == 0) ShowStatus("KEINE DATEI GEFUNDEN..");
  DrawFileRows(1);
  MouseSetRange(kFrame.x1, kFrame.y1, kFrame.x2, kFrame.y2);
  MouseShow();

  std::optional<std::string> result;
  while (!result) {
    switch (ReadEvent()) {
      case evEnter:
        result = SelectedName();
        break;
      case evEscape:
        result = CancelMark;
        break;
      case evUp:
        MoveUp();
        break;
      case evDown:
        MoveDown();
        break;
      case evEdit:
        result = EditName();
        break;
      case evClick:
        if (MouseOnControl(c.down)) MoveDown();
        if (MouseOnControl(c.up)) MoveUp();
        if (MouseOnControl(c.close)) result = CancelMark;
        if (MouseOnControl(c.load)) result = SelectedName();
        // The left end of the list's caption closes too: a second way to the
        // close box's action, not a control of its own, so not told.
        if (MouseInRect(112, 187, 140, 203)) result = CancelMark;
        if (MouseOnControl(c.name)) {
          if (auto typed = EditName()) result = typed;
        }
        break;
      case evHold:
        if (MouseInRect(285, 185, 315, 200)) MoveUp();
        if (MouseInRect(285, 325, 315, 340)) MoveDown();
        if (MouseInRect(110, 218, 270, 337)) {
          const int r = std::max(1, (MouseY() - 210) / 16);
          if (TopIndex + r <= FileCount && r != SelectedRow) {
            SelectedRow = r;
            DrawFileRows(r);
          }
        }
        break;
      default:
        break;
    }
  }

  MouseHide();
  RestoreUnder(95, 155, 370, 405);
  MouseSetRange(0, 0, 639, 479);
  MouseShow();
  ShowHelpBar("R LS");
  return *result;
}
