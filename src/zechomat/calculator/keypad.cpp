// SPDX-License-Identifier: GPL-2.0-or-later
#include "zechomat/calculator/keypad.h"

#include "common/keys.h"
#include "platform/crt.h"
#include "platform/graph.h"
#include "platform/memory.h"
#include "platform/mouse.h"
#include "platform/pc.h"
#include "toolkit/draw.h"
#include "toolkit/mouse.h"
#include "zechomat/calculator/calculator.h"
#include "zechomat/calculator/engine.h"
#include "zechomat/calculator/meaning.h"
#include "zechomat/shell/status.h"

namespace g = pc::graph;

namespace {

// The calculator talks to the mouse driver itself, with a register block of its own.
struct KeypadState {
  pc::mouse::Regs calcRegs;
};
pc::mouse::Regs& CalcRegs() { return pc::ProgramMemory<KeypadState>().calcRegs; }

void CallMouse(uint16_t function, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
  pc::mouse::Regs& calcRegs = CalcRegs();
  calcRegs.ax = function;
  calcRegs.bx = bx;
  calcRegs.cx = cx;
  calcRegs.dx = dx;
  pc::mouse::Int33(calcRegs);
}

const CalculatorKey* FindKey(char code) {
  for (const CalculatorKey& key : kCalculatorKeys)
    if (key.code == code) return &key;
  return nullptr;
}

class WindowIo : public CalculatorIo {
 public:
  char ReadKey(int16_t x, int16_t y) override { return lastKey_ = ReadCalculatorKey(x, y); }
  void ShowDisplay(int16_t x, int16_t y, std::string_view text) override {
    ShowCalculatorDisplay(x, y, text);
    if (lastKey_ == '=' || lastKey_ == 'P') AnnounceCalculatorResult(text);
  }
  void MarkKey(int16_t x, int16_t y, bool pressed, char key) override {
    MarkCalculatorKey(x, y, pressed, key);
  }
  void Pause(unsigned milliseconds) override { pc::crt::Delay(milliseconds); }
  int MouseReleases(int button) override { return CalcMouseReleases(button); }
  void MouseSetRange(int x1, int y1, int x2, int y2) override { CalcMouseSetRange(x1, y1, x2, y2); }
  void MouseShow() override { CalcMouseShow(); }
  void MouseHide() override { CalcMouseHide(); }

 private:
  char lastKey_ = kNoKey;  // the key whose result the display shows
};

}  // namespace

// The calculator talks to the mouse driver itself, with a register block of
// its own, so that it runs the same whichever screen opened it; only the
// driver's presence is shared with the mouse services.
void CalcMouseShow() {
  if (MouseModule().MousePresent) CallMouse(1);
}

void CalcMouseHide() {
  if (MouseModule().MousePresent) CallMouse(2);
}

bool CalcMouseInRect(int x1, int y1, int x2, int y2) {
  if (!MouseModule().MousePresent) return false;
  CallMouse(3);
  return static_cast<uint16_t>(x1) <= CalcRegs().cx && CalcRegs().cx <= static_cast<uint16_t>(x2) &&
         static_cast<uint16_t>(y1) <= CalcRegs().dx && CalcRegs().dx <= static_cast<uint16_t>(y2);
}

int CalcMouseReleases(int button) {
  if (!MouseModule().MousePresent) return 0;
  CallMouse(6, static_cast<uint16_t>(button));
  return CalcRegs().bx & 0xFF;
}

void CalcMouseSetRange(int x1, int y1, int x2, int y2) {
  if (!MouseModule().MousePresent) return;
  CallMouse(7, 0, static_cast<uint16_t>(x1), static_cast<uint16_t>(x2));
  CallMouse(8, 0, static_cast<uint16_t>(y1), static_cast<uint16_t>(y2));
}

char CalculatorKeyForCharacter(char c) {
  switch (c) {
    case kcEscape:
      return 'E';
    case kcBackspace:
      return '<';
    case kcEnter:
      return '=';
    case 'C':
    case 'c':
      return 'C';
    case '%':
    case 'P':
    case 'p':
      return 'P';
    case '/':
    case 'G':
    case 'g':
      return '/';
    case ',':
    case '.':
      return '.';
    case '*':
    case '-':
    case '+':
      return c;
    default:
      return c >= '0' && c <= '9' ? c : kNoKey;
  }
}

void DrawCalculator(int16_t x, int16_t y) {
  g::SetFillStyle(g::SolidFill, 0);
  g::Bar(x, y + 5, x + 5, y + 220);
  g::Bar(x, y + 215, x + 165, y + 220);
  DrawPanel(0, 0, 8, x + 5, y, x + 170, y + 215, "");
  g::SetColor(0);
  for (int i = 1; i <= 15; ++i) g::Line(x + 7, y + 15 + 2 * i, x + 170, y + 15 + 2 * i);
  DrawPanel(0, 0, 6, x + 20, y + 15, x + 155, y + 45, "");
  DrawPanel(1, 3, 0, x + 25, y + 20, x + 150, y + 40, "");
  for (const CalculatorKey& key : kCalculatorKeys)
    DrawPanel(0, 0, key.fill, x + key.x1, y + key.y1, x + key.x2, y + key.y2, key.caption);
}

char ReadCalculatorKey(int16_t x, int16_t y) {
  for (;;) {
    // A key without a character comes as 0 and then its scan code, each read
    // in a pass of its own and looked up like a character.
    char key = kNoKey;
    if (pc::crt::KeyPressed()) key = CalculatorKeyForCharacter(pc::crt::ReadKey());
    if (CalcMouseReleases(0) != 0) {
      for (const CalculatorKey& k : kCalculatorKeys) {
        if (CalcMouseInRect(x + k.x1, y + k.y1, x + k.x2, y + k.y2)) {
          key = k.code;
          break;
        }
      }
    }
    if (CalcMouseReleases(1) != 0) key = 'E';
    if (key != kNoKey) return key;
  }
}

void ShowCalculatorDisplay(int16_t x, int16_t y, std::string_view text) {
  CalcMouseHide();
  g::SetFillStyle(g::SolidFill, 0);
  g::Bar(x + 26, y + 21, x + 149, y + 39);
  g::SetColor(14);
  g::OutTextXY(x + 45, y + 26, text);
  DescribeCalculatorDisplay(x, y, text);
  CalcMouseShow();
}

void MarkCalculatorKey(int16_t x, int16_t y, bool pressed, char key) {
  CalcMouseHide();
  if (key != 'C' && key != 'E') {
    if (const CalculatorKey* k = FindKey(key))
      DrawBevel(pressed ? 1 : 0, x + k->x1, y + k->y1, x + k->x2, y + k->y2);
  }
  CalcMouseShow();
}

void RunCalculator(int16_t x, int16_t y) {
  WindowIo io;
  RunCalculator(io, x, y);
}

void ClearCalculator(int16_t x, int16_t y) {
  WindowIo io;
  ClearCalculator(io, x, y);
}

void OpenCalculator(int16_t x, int16_t y) {
  ShowHelpBar("XC  ");
  MouseHide();
  ShowStatus("BITTE ZAHLENTASTEN VERWENDEN - ESC=EXIT");
  SaveUnder(x, y, x + 175, y + 220);
  // Num Lock on and every other shift and lock state off, so that the keypad types digits.
  uint8_t keptStatus = pc::Peek(pc::kBiosDataSegment, pc::kKeyboardStatus);
  pc::Poke(pc::kBiosDataSegment, pc::kKeyboardStatus, pc::kNumLockBit);
  DrawCalculator(x, y);
  DescribeCalculator(x, y);
  RunCalculator(x, y);
  RestoreUnder(x, y, x + 175, y + 220);
  pc::Poke(pc::kBiosDataSegment, pc::kKeyboardStatus, keptStatus);
  ShowStatus("");
  FlushKeyboard();
  MouseSetRange(0, 0, 639, 479);
  MouseShow();
}
