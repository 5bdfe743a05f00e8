// SPDX-License-Identifier: GPL-2.0-or-later
#include <algorithm>
#include <functional>
#include <string>

#include "platform/cp437.h"
#include "platform/graph.h"
#include "toolkit/controls.h"
#include "toolkit/draw.h"
#include "toolkit/icons.h"
#include "toolkit/mouse.h"
#include "zechomat/bac/bac.h"
#include "zechomat/bac/data.h"
#include "zechomat/bac/internal.h"
#include "zechomat/bac/meaning.h"
#include "zechomat/calculator/calculator.h"
#include "zechomat/shell/events.h"
#include "zechomat/shell/status.h"

namespace g = pc::graph;

namespace {

constexpr Box kWindowFrame{10, 120, 630, 430};

void SetWindowRange() {
  MouseSetRange(kWindowFrame.x1, kWindowFrame.y1, kWindowFrame.x2, kWindowFrame.y2);
}

const Control& WindowCloseBox() {
  static const Control close = CloseBoxControl(kWindowFrame, {10, 120, 35, 140});
  return close;
}

struct WindowIcon {
  const char* icon;
  Control control;
};

// The window's icon buttons in the order they are drawn and read.
enum : size_t { wiBeer, wiWine, wiSpirits, wiCalculator, wiReset, wiPerson };
const WindowIcon kIcons[] = {
    {"BIER", IconControl(400, 150, "Bier", "Glasgröße und Alkoholgehalt von Bier"_cp.view())},
    {"WEIN", IconControl(435, 150, "Wein", "Glasgröße und Alkoholgehalt von Wein"_cp.view())},
    {"KLAR", IconControl(470, 150, "Klarer", "Glasgröße und Alkoholgehalt von Klarem"_cp.view())},
    {"TRECH", IconControl(515, 150, "Rechner", "Taschenrechner")},
    {"AKLO", IconControl(550, 150, "Zurücksetzen"_cp.view(), "Alle Daten zurücksetzen"_cp.view())},
    {"PERSON", IconControl(585, 150, "Person", "Gewicht, Größe und Geschlecht"_cp.view())},
};

const Control& Icon(size_t index) { return kIcons[index].control; }

// The hour strip: a click anywhere on it opens the hour under the pointer
// (bac::HourAtX), so each hour's button is clicked in its slice of the strip.
constexpr Box kHourStrip{41, 395, 615, 420};

Control HourButton(int h) {
  const std::string hour = std::to_string(h);
  return {{24 * h + 17, 395, 24 * h + 39, 420},
          {std::max(kHourStrip.x1, 24 * h + 17), kHourStrip.y1,
           std::min(kHourStrip.x2, 24 * h + 40), kHourStrip.y2},
          crButton,
          "Stunde " + hour,
          "Getränke der Stunde "_cp.str() + hour + " eingeben"};
}

void OpenWindowCalculator() {
  OpenCalculator(70, 40);
  ShowHelpBar("R  X");
  SetWindowRange();
}

void AskReset() {
  MouseHide();
  if (AskYesNo("ALLE DATEN ZURÜCKSETZEN"_cp.view())) {
    MouseShow();
    ResetData();
    ShowNameField(DataModule().CurrentName);
    PlotBloodAlcohol();
    MouseHide();
  }
  SetWindowRange();
  MouseShow();
}

// Top of the consumption dialog's row for drink kind k.
constexpr int RowTop(int kind) { return 240 + 40 * (kind - 1); }

int CountPercent(int count) { return static_cast<int>(count * 10.0); }

constexpr Box Track(int kind) { return {215, RowTop(kind), 420, RowTop(kind) + 30}; }

// The buttons of drink kind `kind`'s row in the dialog of `hour`.
Control CountDown(int kind, int hour) {
  const std::string name = bac::KindName(kind);
  return HSliderDownArrow(Track(kind), 10, 25, name + " weniger",
                          "Ein Glas " + name + " weniger in Stunde " + std::to_string(hour));
}
Control CountUp(int kind, int hour) {
  const std::string name = bac::KindName(kind);
  return HSliderUpArrow(Track(kind), 10, 25, name + " mehr",
                        "Ein Glas " + name + " mehr in Stunde " + std::to_string(hour));
}

void DrawCount(int kind, int count) {
  const int y = RowTop(kind);
  DrawPanel(1, 7, 0, 430, y, 460, y + 30, std::to_string(count));
  DescribeCount(kind, count);
}

void StepCount(int kind, int hour, int delta) {
  uint8_t& count = DataModule().Data.Consumption(kind, hour);
  if (delta < 0 ? count == 0 : count >= 10) return;
  const Box track = Track(kind);
  MouseHide();
  count = static_cast<uint8_t>(count + delta);
  SetHSliderThumb(CountPercent(count), 10, 6, track.x1, track.y1, track.x2, track.y2);
  DrawCount(kind, count);
  MouseShow();
}

}  // namespace

namespace bac {

int HourAtX(int x) { return static_cast<int>((x - 17) / 24.0); }

const char* DrinkIcon(int kind) {
  switch (kind) {
    case dkBeer:
      return "BIER";
    case dkWine:
      return "WEIN";
    default:
      return "KLAR";
  }
}

const Control& DialogCloseBox() {
  static const Control close = CloseBoxControl(kDialogFrame, {165, 200, 190, 220});
  return close;
}

void RunDialog(const std::function<void()>& click) {
  MouseSetRange(kDialogFrame.x1, kDialogFrame.y1, kDialogFrame.x2, kDialogFrame.y2);
  MouseShow();
  for (;;) {
    const uint8_t event = ReadEvent();
    if (event == evClick) {
      click();
      if (MouseOnControl(DialogCloseBox())) return;
    } else if (event == evEscape || event == evEnter) {
      return;
    }
  }
}

}  // namespace bac

void DrawBloodAlcoholWindow() {
  const Box& frame = kWindowFrame;
  DrawWindow(7, 6, frame.x1, frame.y1, frame.x2, frame.y2, "BLUTALKOHOLKONZENTRATION / ZEIT");
  DescribeBloodAlcoholFrame();
  for (const WindowIcon& icon : kIcons)
    DrawIcon(icon.icon, icon.control.box.x1, icon.control.box.y1, 1);
  DrawPanel(1, 0, 8, 40, 150, 380, 180, "");
  for (int h = 1; h <= 24; ++h) {
    const Box box = HourButton(h).box;
    DrawPanel(0, 0, 8, box.x1, box.y1, box.x2, box.y2, std::to_string(h));
  }
  g::SetColor(0);
  g::SetTextJustify(g::LeftText, g::TopText);
  for (int k = 1; k <= 4; ++k) g::OutTextXY(23, 390 - 50 * k, std::to_string(k));
  g::SetTextStyle(g::DefaultFont, g::VertDir, 1);
  g::OutTextXY(32, 365, "BAK");
  g::SetTextStyle(g::DefaultFont, g::HorizDir, 1);
  g::SetTextJustify(g::LeftText, g::TopText);
  DescribeBloodAlcoholButtons();
}

void DescribeBloodAlcoholFrame() {
  DescribeWindow(kWindowFrame, "BLUTALKOHOLKONZENTRATION / ZEIT", WindowCloseBox());
}

void DescribeBloodAlcoholButtons() {
  for (const WindowIcon& icon : kIcons) DescribeControl(icon.control);
  for (int h = 1; h <= 24; ++h) DescribeControl(HourButton(h));
}

void RunBloodAlcoholWindow() {
  ShowHelpBar("R  X");
  MouseHide();
  DrawBloodAlcoholWindow();
  PlotBloodAlcohol();
  bool done = false;
  SetWindowRange();
  MouseShow();
  while (!done) {
    const uint8_t event = ReadEvent();
    if (event == evEscape) {
      done = true;
    } else if (event == evCalculator) {
      OpenWindowCalculator();
    } else if (event == evClick) {
      // Every rectangle is tested against the pointer as it is now: a dialog
      // that ran keeps it inside its own area, which no later rectangle overlaps.
      if (MouseOnControl(Icon(wiBeer))) DrinkSpecDialog(dkBeer);
      if (MouseOnControl(Icon(wiWine))) DrinkSpecDialog(dkWine);
      if (MouseOnControl(Icon(wiSpirits))) DrinkSpecDialog(dkSpirits);
      if (MouseInRect(kHourStrip.x1, kHourStrip.y1, kHourStrip.x2, kHourStrip.y2)) {
        ConsumptionDialog(bac::HourAtX(MouseX()));
        PlotBloodAlcohol();
      }
      if (MouseOnControl(WindowCloseBox())) done = true;
      if (MouseOnControl(Icon(wiReset))) AskReset();
      if (MouseOnControl(Icon(wiPerson))) {
        PersonDialog();
        PlotBloodAlcohol();
      }
      if (MouseOnControl(Icon(wiCalculator))) OpenWindowCalculator();
    }
  }
  MouseHide();
  g::SetFillStyle(g::SolidFill, 6);
  g::Bar(kWindowFrame.x1, kWindowFrame.y1, kWindowFrame.x2, kWindowFrame.y2);
  ShowStatus("");
  MouseSetRange(0, 0, 639, 479);
  MouseShow();
  ShowHelpBar("R LS");
}

void ConsumptionDialog(int hour) {
  // Only the hour strip calls this; keep a stray hour from reaching outside the table.
  if (hour < 1 || hour > 24) return;
  const Box& frame = bac::kDialogFrame;
  const Control down[] = {CountDown(dkBeer, hour), CountDown(dkWine, hour),
                          CountDown(dkSpirits, hour)};
  const Control up[] = {CountUp(dkBeer, hour), CountUp(dkWine, hour), CountUp(dkSpirits, hour)};
  MouseHide();
  DrawWindow(7, 6, frame.x1, frame.y1, frame.x2, frame.y2, "KONSUM STUNDE " + std::to_string(hour));
  DescribeWindow(frame, "KONSUM STUNDE " + std::to_string(hour), bac::DialogCloseBox());
  for (int kind = dkBeer; kind <= dkSpirits; ++kind) {
    const Box track = Track(kind);
    const int count = DataModule().Data.Consumption(kind, hour);
    DrawIcon(bac::DrinkIcon(kind), 175, track.y1, 1);
    DrawHSlider(CountPercent(count), 10, 6, track.x1, track.y1, track.x2, track.y2);
    DrawCount(kind, count);
    DescribeControl(down[kind - dkBeer]);
    DescribeControl(up[kind - dkBeer]);
  }
  bac::RunDialog([&] {
    for (int kind = dkBeer; kind <= dkSpirits; ++kind) {
      if (MouseOnControl(down[kind - dkBeer])) StepCount(kind, hour, -1);
      if (MouseOnControl(up[kind - dkBeer])) StepCount(kind, hour, +1);
    }
  });
  SetWindowRange();
}
