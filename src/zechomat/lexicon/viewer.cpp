// SPDX-License-Identifier: GPL-2.0-or-later
#include <string>

#include "platform/bios.h"
#include "platform/cp437.h"
#include "platform/graph.h"
#include "platform/pc.h"
#include "toolkit/controls.h"
#include "toolkit/draw.h"
#include "toolkit/icons.h"
#include "toolkit/mouse.h"
#include "zechomat/lexicon/lexicon.h"
#include "zechomat/lexicon/meaning.h"
#include "zechomat/shell/events.h"
#include "zechomat/shell/status.h"

namespace g = pc::graph;

namespace {

constexpr auto kBackCaption = "ZURÜCK"_cp;

constexpr int kRows = 16;
constexpr int kPage = 15;

// The line at the top of the viewer.
struct ViewerState {
  const LexiconNode* topNode = nullptr;
};
const LexiconNode*& TopNode() { return pc::ProgramMemory<ViewerState>().topNode; }

uint16_t& Top() { return LexiconModule().History[LexiconModule().HistoryLevel]; }
int Start() { return TopNode()->line.ArticleStart(); }
int Lines() { return TopNode()->line.ArticleLines(); }

// Steps stop at either end of the list, whatever a damaged file claims.
bool StepForward() {
  if (TopNode()->Next == nullptr) return false;
  TopNode() = TopNode()->Next;
  ++Top();
  return true;
}

bool StepBack() {
  if (TopNode()->Prev == nullptr) return false;
  TopNode() = TopNode()->Prev;
  --Top();
  return true;
}

void ForwardToArticleEnd() {
  while (Top() < Start() + Lines() - kPage && StepForward()) {
  }
}

void BackToArticleStart() {
  while (Top() > Start() && StepBack()) {
  }
}

void Redraw() { DrawLexiconPage(TopNode()); }

void LineUp() {
  if (Top() > Start() && StepBack()) Redraw();
}

void LineDown() {
  if (Top() < Start() + Lines() - kPage && StepForward()) Redraw();
}

void PageDown() {
  if (Top() < Start() + Lines() - 29) {
    for (int i = 0; i < kPage && StepForward(); ++i) {
    }
  } else {
    ForwardToArticleEnd();
  }
  Redraw();
}

void PageUp() {
  if (Top() >= Start() + kPage) {
    for (int i = 0; i < kPage && StepBack(); ++i) {
    }
  } else {
    BackToArticleStart();
  }
  Redraw();
}

void DrawBackMark(int colour) {
  MouseHide();
  g::SetFillStyle(g::SolidFill, colour);
  g::Bar(260, 110, 305, 112);
  MouseShow();
}

void OpenLevel() {
  auto& HistoryLevel = LexiconModule().HistoryLevel;
  auto& History = LexiconModule().History;
  if (HistoryLevel < kHistorySize) {
    ++HistoryLevel;
  } else {
    for (int i = 1; i < kHistorySize; ++i) History[i] = History[i + 1];
  }
}

void GoToIndex() {
  Top() = 1;
  TopNode() = LexiconModule().LexiconHead;
}

void Index() {
  OpenLevel();
  DrawBackMark(14);
  GoToIndex();
  Redraw();
}

void FollowLink(int y) {
  const int row = (y - 144) / 16;
  const LexiconNode* node = TopNode();
  for (int i = 0; i < row && node != nullptr; ++i) node = node->Next;
  if (row < 0 || row >= kRows || node == nullptr) return;
  const int target = node->line.LinkTarget();
  if (target == 0) return;
  DrawBackMark(14);
  OpenLevel();
  GoToIndex();
  while (Top() < target && Top() < LexiconModule().LexiconCount - kPage && StepForward()) {
  }
  Redraw();
}

void Back() {
  auto& HistoryLevel = LexiconModule().HistoryLevel;
  if (HistoryLevel <= 1) return;
  --HistoryLevel;
  if (HistoryLevel == 1) DrawBackMark(8);
  TopNode() = LexiconModule().LexiconHead;
  for (int n = 1; n < Top() && TopNode()->Next != nullptr; ++n) TopNode() = TopNode()->Next;
  Redraw();
}

constexpr Box kFrame{10, 75, 630, 430};

const Control& CloseBox() {
  static const Control close = CloseBoxControl(kFrame, {10, 75, 35, 95});
  return close;
}

// A button of the bar above the text: a panel with its caption, or an icon.
struct ViewerButton {
  bool isIcon;
  std::string_view drawn;  // the caption (CP437) or the icon's name
  Control control;
};

// In the order they are drawn and read.
enum : size_t {
  vbIndex,
  vbBack,
  vbPrint,
  vbStart,
  vbPageUp,
  vbLineUp,
  vbLineDown,
  vbPageDown,
  vbEnd
};
const ViewerButton kButtons[] = {
    {false, "INDEX", ButtonControl({180, 105, 245, 135}, "Index", "Inhaltsverzeichnis zeigen")},
    {false, kBackCaption.view(),
     ButtonControl({250, 105, 315, 135}, "Zurück"_cp.view(), "Zum vorigen Artikel")},
    {true, "DRUCKER", IconControl(320, 105, "Drucken", "Artikel drucken")},
    {true, "ASTART", IconControl(360, 105, "Anfang", "Zum Anfang des Artikels")},
    {true, "APGUP", IconControl(395, 105, "Seite zurück"_cp.view(), "Eine Seite zurück"_cp.view())},
    {true, "AUP", IconControl(430, 105, "Zeile zurück"_cp.view(), "Eine Zeile zurück"_cp.view())},
    {true, "ADOWN", IconControl(470, 105, "Zeile weiter", "Eine Zeile weiter")},
    {true, "APGDN", IconControl(505, 105, "Seite weiter", "Eine Seite weiter")},
    {true, "ASTOP", IconControl(540, 105, "Ende", "Zum Ende des Artikels")},
};

const Control& Button(size_t index) { return kButtons[index].control; }

void DrawViewer() {
  DrawWindow(7, 6, kFrame.x1, kFrame.y1, kFrame.x2, kFrame.y2, "MINI-LEXIKON");
  DescribeWindow(kFrame, "MINI-LEXIKON", CloseBox());
  DrawPanel(1, 7, 0, 31, 144, 576, 412, "");
  DrawVScrollBar(0, 10, 6, 580, 144, 615, 410);
  for (const ViewerButton& button : kButtons) {
    const Box& b = button.control.box;
    if (button.isIcon)
      DrawIcon(button.drawn, b.x1, b.y1, 1);
    else
      DrawPanel(0, 0, 8, b.x1, b.y1, b.x2, b.y2, button.drawn);
  }
  DrawPanel(0, 0, 8, 580, 105, 615, 135, "");
  for (const ViewerButton& button : kButtons) DescribeControl(button.control);
}

// Tests every area of the table in its order; each one hit acts.
bool Click() {
  bool close = false;
  if (MouseOnControl(Button(vbIndex))) Index();
  if (MouseOnControl(Button(vbPageUp))) PageUp();
  if (MouseOnControl(Button(vbPageDown))) PageDown();
  // Left of the buttons: a second way to the close box's action, not a
  // control of its own, so not told.
  if (MouseInRect(32, 112, 60, 128)) close = true;
  if (MouseOnControl(Button(vbLineDown))) LineDown();
  if (MouseOnControl(Button(vbLineUp))) LineUp();
  if (MouseOnControl(Button(vbStart))) {
    BackToArticleStart();
    Redraw();
  }
  if (MouseOnControl(Button(vbEnd))) {
    ForwardToArticleEnd();
    Redraw();
  }
  if (MouseInRect(kLinkArea.x1, kLinkArea.y1, kLinkArea.x2, kLinkArea.y2)) FollowLink(MouseY());
  if (MouseOnControl(Button(vbBack))) Back();
  if (MouseOnControl(Button(vbPrint))) PrintArticle(TopNode());
  if (MouseOnControl(CloseBox())) close = true;
  return close;
}

}  // namespace

void DrawLexiconPage(const LexiconNode* node) {
  const LexiconNode* shown = node;
  MouseHide();
  const int start = node->line.ArticleStart(), lines = node->line.ArticleLines();
  int thumb = 0;
  if (lines > kRows)
    thumb = static_cast<int>(99.0 / (lines - kRows) *
                             (LexiconModule().History[LexiconModule().HistoryLevel] - start));
  // Only a damaged file puts the top line before its article's start.
  if (thumb < 0) thumb = 0;
  SetVScrollThumb(thumb, 10, 6, 580, 144, 615, 410);
  for (int i = 0; i < kRows; ++i) {
    std::string text(kLexiconTextSize, ' ');
    uint8_t attribute = 0x08;
    if (node != nullptr) {
      text = node->line.Text();
      if (node->line.LinkTarget() != 0) attribute = 0x0E;
      node = node->Next;
    }
    // The BIOS would act on these as controls and write outside the text area.
    for (char& c : text)
      if (c == 0x07 || c == 0x08 || c == 0x0A || c == 0x0D) c = ' ';
    pc::bios::WriteString(0, 0, attribute, static_cast<uint8_t>(9 + i), 5, text);
  }
  DescribeLexiconPage(shown);
  MouseShow();
}

void ShowLexicon() {
  if (LoadLexicon()) {
    ShowHelpBar("1P X");
    MouseHide();
    ShowStatus("INFORMATIONEN ZUM THEMA..");
    DrawViewer();
    MouseSetRange(10, 75, 630, 430);
    MouseShow();

    LexiconModule().HistoryLevel = 1;
    LexiconModule().History[1] = 1;
    TopNode() = LexiconModule().LexiconHead;
    DrawLexiconPage(TopNode());
    for (bool done = false; !done;) {
      switch (ReadEvent()) {
        case evEscape:
          done = true;
          break;
        case evUp:
          LineUp();
          break;
        case evDown:
          LineDown();
          break;
        case evPageUp:
          PageUp();
          break;
        case evPageDown:
          PageDown();
          break;
        case evHome:
          BackToArticleStart();
          Redraw();
          break;
        case evEnd:
          ForwardToArticleEnd();
          Redraw();
          break;
        case evIndex:
          Index();
          break;
        case evPrint:
          PrintArticle(TopNode());
          break;
        case evClick:
          done = Click();
          break;
        case evHold:
          if (MouseInRect(580, 145, 615, 165)) LineUp();
          if (MouseInRect(580, 390, 615, 410)) LineDown();
          break;
        default:
          break;
      }
    }

    MouseHide();
    g::SetFillStyle(g::SolidFill, 6);
    g::Bar(10, 75, 630, 430);
    ShowStatus("");
  }
  MouseSetRange(0, 0, 639, 479);
  MouseShow();
  ShowHelpBar("R LS");
}
