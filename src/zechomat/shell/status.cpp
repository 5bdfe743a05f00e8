// SPDX-License-Identifier: GPL-2.0-or-later
#include "zechomat/shell/status.h"

#include <string>

#include "platform/cp437.h"
#include "platform/graph.h"
#include "platform/memory.h"
#include "platform/semantics.h"
#include "toolkit/controls.h"
#include "toolkit/draw.h"
#include "toolkit/mouse.h"
#include "zechomat/shell/events.h"

namespace g = pc::graph;

namespace {

std::string SlotText(char code) {
  switch (code) {
    case '1':
      return "F10 INDEX";
    case 'E':
      return "CTRL-E EDIT";
    case 'L':
      return "CTRL-L LADEN";
    case 'S':
      return "CTRL-S SPEICHERN";
    case 'R':
      return "CTRL-R RECHNER";
    case 'K':
      return "CTRL-K KALENDER";
    case 'P':
      return "CTRL-D DRUCKEN";
    case 'C':
      return "C LÖSCHEN"_cp;
    case 'X':
      return "ESC-EXIT";
    default:
      return "";
  }
}

// The help bar's slots as one text: the keys that work here.
void DescribeHelpBar(std::string_view code) {
  std::string keys;
  for (char c : code) {
    std::string slot = SlotText(c);
    if (slot.empty()) continue;
    if (!keys.empty()) keys += ", ";
    keys += slot;
  }
  pc::semantics::Text({0, 445, 639, 459}, "Tasten", keys);
}

// The yes/no dialog's two buttons.
const Control& YesButton() {
  static const Control yes = ButtonControl({180, 235, 280, 250}, "Ja", "Mit Ja antworten");
  return yes;
}
const Control& NoButton() {
  static const Control no = ButtonControl({360, 235, 460, 250}, "Nein", "Mit Nein antworten");
  return no;
}

void DrawButton(const Control& button, std::string_view caption) {
  const Box& b = button.box;
  DrawPanel(0, 0, 8, b.x1, b.y1, b.x2, b.y2, caption);
}

}  // namespace

void ShowHelpBar(std::string_view code) {
  MouseHide();
  for (int i = 1; i <= 4; ++i) {
    char c = i <= static_cast<int>(code.size()) ? code[i - 1] : ' ';
    // The last slot ends at x = 640, just past the screen; the library clips it.
    DrawPanel(0, 0, 8, (i - 1) * 160, 445, i * 160, 459, SlotText(c));
  }
  DescribeHelpBar(code);
  MouseShow();
}

void ShowStatus(std::string_view text) {
  DrawPanel(0, 0, 8, 0, 460, 499, 479, text);
  pc::semantics::Status({0, 460, 499, 479}, text, text.starts_with("FEHLER"));
}

bool AskYesNo(std::string_view question) {
  SaveUnder(165, 200, 470, 265);
  g::SetFillStyle(g::SolidFill, 0);
  g::Bar(165, 205, 170, 265);
  g::Bar(165, 260, 465, 265);
  DrawPanel(0, 0, 8, 170, 200, 470, 260, "");
  DrawButton(YesButton(), "[J] A");
  DrawButton(NoButton(), "[N] EIN");
  DrawPanel(1, 7, 0, 180, 210, 460, 225, "");
  g::SetColor(14);
  g::OutTextXY(320 - 4 * static_cast<int>(question.size()), 214, question);
  pc::semantics::Question({170, 200, 470, 260}, question);
  DescribeControl(YesButton());
  DescribeControl(NoButton());
  MouseSetRange(170, 200, 470, 260);
  MouseShow();

  bool answered = false, yes = false;
  while (!answered) {
    switch (ReadEvent()) {
      case evClick:
        if (MouseOnControl(YesButton())) answered = yes = true;
        if (MouseOnControl(NoButton())) {
          answered = true;
          yes = false;
        }
        Pause(10);
        break;
      case evEnter:
      case evYes:
        answered = yes = true;
        break;
      case evEscape:
      case evNo:
        answered = true;
        yes = false;
        break;
      default:
        break;
    }
  }

  MouseHide();
  MouseSetRange(0, 0, 639, 479);
  RestoreUnder(165, 200, 470, 265);
  return yes;
}

void FlushKeyboard() {
  // Both changes in one critical section, so no key can slip in between.
  pc::DisableInterrupts();
  pc::PokeW(pc::kBiosDataSegment, pc::kKeyboardHead,
            pc::PeekW(pc::kBiosDataSegment, pc::kKeyboardTail));
  pc::PokeW(
      pc::kBiosDataSegment, pc::kKeyboardStatus,
      static_cast<uint16_t>(pc::PeekW(pc::kBiosDataSegment, pc::kKeyboardStatus) & ~pc::kCtrlBit));
  pc::EnableInterrupts();
}

void EraseCells(int n) {
  int x = g::GetX(), y = g::GetY();
  g::Bar(x, y, x + 8 * n, y + 8);
  g::MoveTo(x, y);
}
