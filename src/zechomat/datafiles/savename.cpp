// SPDX-License-Identifier: GPL-2.0-or-later
#include <optional>
#include <string>

#include "common/text.h"
#include "platform/graph.h"
#include "toolkit/controls.h"
#include "toolkit/draw.h"
#include "toolkit/icons.h"
#include "toolkit/mouse.h"
#include "zechomat/bac/data.h"
#include "zechomat/datafiles/datafiles.h"
#include "zechomat/shell/events.h"
#include "zechomat/shell/status.h"

namespace g = pc::graph;

namespace {

constexpr Box kFrame{175, 185, 465, 295};

struct SaveDialogControls {
  // Its click area lies left of the window, over the shadow.
  Control close = CloseBoxControl(kFrame, {170, 185, 200, 205});
  Control save = IconControl(200, 220, "Speichern", "Unter diesem Namen speichern");
  Control name = FieldControl({200, 270, 440, 285}, "Dateiname");
};
const SaveDialogControls& Controls() {
  static const SaveDialogControls controls;
  return controls;
}

void EditName(std::string& name) {
  MouseHide();
  g::MoveTo(325, 274);
  std::string edited;
  EditLine(edited, 8, emFree, name);
  name = edited.substr(0, 8);
  // Esc keeps nothing of the edit: the name on offer is the current one again.
  if (name == CancelMark) name = DataModule().CurrentName;
  MouseShow();
}

}  // namespace

std::string AskSaveName() {
  std::string name = DataModule().CurrentName;
  ShowHelpBar("SE X");
  MouseHide();
  SaveUnder(170, 185, 465, 300);
  g::SetFillStyle(g::SolidFill, 0);
  g::Bar(170, 190, 175, 300);
  g::Bar(170, 295, 460, 300);
  const SaveDialogControls& c = Controls();
  DrawWindow(7, 6, kFrame.x1, kFrame.y1, kFrame.x2, kFrame.y2, "SPEICHERN");
  DescribeWindow(kFrame, "SPEICHERN", c.close);
  DrawIcon("SAVE", c.save.box.x1, c.save.box.y1, 1);
  std::string caption = "DATEINAME";
  caption.append(24 - caption.size(), ' ');
  DrawPanel(1, 7, 0, c.name.box.x1, c.name.box.y1, c.name.box.x2, c.name.box.y2, caption);
  if (!name.empty()) {
    g::SetColor(7);
    g::OutTextXY(325, 274, name);
  }
  DescribeControl(c.save);
  DescribeControl(c.name, name);
  MouseSetRange(170, 185, 465, 300);
  MouseShow();

  std::optional<std::string> result;
  while (!result) {
    switch (ReadEvent()) {
      case evEnter:
      case evSave:
        result = name;
        break;
      case evEscape:
        result = CancelMark;
        break;
      case evClick:
        if (MouseOnControl(c.close))
          result = CancelMark;
        else if (MouseOnControl(c.save))
          result = name;
        else if (MouseOnControl(c.name))
          EditName(name);
        break;
      case evEdit:
        EditName(name);
        break;
      default:
        break;
    }
  }

  MouseHide();
  RestoreUnder(170, 185, 465, 300);
  MouseSetRange(0, 0, 639, 479);
  MouseShow();
  ShowHelpBar("R LS");
  return *result;
}
