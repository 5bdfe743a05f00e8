// SPDX-License-Identifier: GPL-2.0-or-later
#include "zechomat/app/info.h"

#include <string>

#include "platform/cp437.h"
#include "platform/graph.h"
#include "platform/semantics.h"
#include "toolkit/controls.h"
#include "toolkit/draw.h"
#include "toolkit/icons.h"
#include "toolkit/mouse.h"
#include "zechomat/shell/events.h"
#include "zechomat/shell/status.h"

namespace g = pc::graph;

namespace {

constexpr uint8_t kClosed = 10;

constexpr Box kFrame{155, 145, 485, 315};

struct InfoControls {
  Control close = CloseBoxControl(kFrame, {155, 145, 180, 165});
  Control back = IconControl(165, 270, "Zurück"_cp.view(), "Vorige Seite");
  Control next = IconControl(205, 270, "Weiter", "Nächste Seite"_cp.view());
};
const InfoControls& Controls() {
  static const InfoControls controls;
  return controls;
}

// The lines of the page shown, for the screen's meaning.
std::string pageText;

void Line(int y, std::string_view text) {
  g::OutTextXY(190, y, text);
  pageText += (pageText.empty() ? "" : "\n") + std::string(text);
}

void DrawPage(int page) {
  switch (page) {
    case 1:
      g::SetColor(14);
      Line(190, "PROGRAMM ....... Z E C H O M A T");
      Line(205, "VERSION ........ ");
      g::OutTextXY(326, 205, "1.01");
      pageText += "1.01";
      Line(220, "PROGRAMM VON.... HANS FELDKIRCHNER");
      Line(235, "DESIGN,ICONS.... JÖRG SCHWAIGHOFER"_cp.view());
      break;
    case 2:
      g::SetColor(7);
      Line(190, "   DIESES PROGRAMM WURDE IHNEN");
      Line(205, "     ÜBERREICHT VON DER FIRMA"_cp.view());
      DrawBigText(190, 225, 2, 2, 15, "Moosgrund  GmbH");
      pageText += "\nMoosgrund GmbH";
      break;
    case 3:
      g::SetColor(7);
      Line(190, "MOOSGRUND GETRÄNKEVERTRIEB GMBH"_cp.view());
      Line(205, "WEIN- UND SPIRITUOSENHANDEL");
      Line(220, "85467 OBERMOOSGRUND");
      Line(235, "TELEFON 089 / 99998 217");
      break;
  }
}

}  // namespace

void ShowInfoPage(uint8_t& current, int page) {
  if (page < 1 || page > 3 || page == current) return;
  MouseHide();
  DrawPanel(1, 7, 0, 165, 175, 475, 260, "");
  pageText.clear();
  DrawPage(page);
  pc::semantics::Text({165, 175, 475, 260}, "Seite " + std::to_string(page) + " von 3", pageText);
  MouseShow();
  current = static_cast<uint8_t>(page);
}

void ShowProductInfo() {
  ShowHelpBar("X   ");
  MouseHide();
  // Only the upper band is saved: the lower one is desktop and gets repainted.
  SaveUnder(150, 145, 485, 225);
  g::SetFillStyle(g::SolidFill, 0);
  g::Bar(150, 150, 155, 320);
  g::Bar(150, 295, 480, 320);
  const InfoControls& c = Controls();
  DrawWindow(7, 6, kFrame.x1, kFrame.y1, kFrame.x2, kFrame.y2, "PROGRAMM-INFO");
  DescribeWindow(kFrame, "PROGRAMM-INFO", c.close);
  DrawPanel(1, 7, 0, 165, 175, 475, 260, "");
  DrawIcon("AUP", c.back.box.x1, c.back.box.y1, 1);
  DrawIcon("ADOWN", c.next.box.x1, c.next.box.y1, 1);
  DescribeControl(c.back);
  DescribeControl(c.next);
  MouseSetRange(150, 145, 490, 300);
  MouseShow();

  uint8_t current = 0;
  ShowInfoPage(current, 1);
  while (current < kClosed) {
    switch (ReadEvent()) {
      case evClick:
        if (MouseOnControl(c.close)) current = kClosed;
        if (MouseOnControl(c.next)) ShowInfoPage(current, current + 1);
        if (MouseOnControl(c.back)) ShowInfoPage(current, current - 1);
        break;
      case evEscape:
        current = kClosed;
        break;
      case evUp:
        ShowInfoPage(current, current - 1);
        break;
      case evDown:
        ShowInfoPage(current, current + 1);
        break;
      default:
        break;
    }
  }

  MouseHide();
  RestoreUnder(150, 145, 485, 225);
  g::SetFillStyle(g::SolidFill, 6);
  g::Bar(150, 226, 485, 320);
  ShowStatus("");
  MouseSetRange(0, 0, 639, 479);
  MouseShow();
  ShowHelpBar("R LS");
}
