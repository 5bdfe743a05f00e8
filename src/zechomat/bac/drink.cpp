// SPDX-License-Identifier: GPL-2.0-or-later
#include <string>

#include "platform/cp437.h"
#include "toolkit/controls.h"
#include "toolkit/draw.h"
#include "toolkit/icons.h"
#include "toolkit/mouse.h"
#include "zechomat/bac/bac.h"
#include "zechomat/bac/data.h"
#include "zechomat/bac/internal.h"
#include "zechomat/bac/meaning.h"

namespace {

// One row of the dialog: a drink parameter with its slider, field and buttons.
struct DrinkRow {
  int top;
  uint8_t& (DataRecord::*field)(int);
  Control down, up;
};

constexpr Box Track(int top) { return {215, top, 410, top + 30}; }

DrinkRow Row(int top, uint8_t& (DataRecord::*field)(int), std::string_view what,
             std::string_view step) {
  const std::string w(what), s(step);
  return {top, field, HSliderDownArrow(Track(top), 10, 20, w + " weniger", s + " weniger"),
          HSliderUpArrow(Track(top), 10, 20, w + " mehr", s + " mehr")};
}
const DrinkRow kSizeRow = Row(260, &DataRecord::GlassSize, "Glasgröße"_cp.view(), "1 cl");
const DrinkRow kContentRow = Row(320, &DataRecord::AlcoholContent, "Alkoholgehalt", "1 %");

// Values run 0..100, so the value is its own slider percentage.
void DrawRow(const DrinkRow& row, int kind) {
  const int value = (DataModule().Data.*row.field)(kind);
  const Box track = Track(row.top);
  DrawIcon(bac::DrinkIcon(kind), 175, row.top, 1);
  DrawHSlider(value, 10, 6, track.x1, track.y1, track.x2, track.y2);
  DrawPanel(1, 7, 0, 420, row.top, 460, row.top + 30, std::to_string(value));
  DescribeControl(row.down);
  DescribeControl(row.up);
  DescribeDrinkValue(row.top, kind, value);
}

// A value above 100 from a file may go down but never up.
void Step(const DrinkRow& row, int kind, int delta) {
  uint8_t& value = (DataModule().Data.*row.field)(kind);
  if (delta > 0 ? value >= 100 : value == 0) return;
  const Box track = Track(row.top);
  MouseHide();
  value = static_cast<uint8_t>(value + delta);
  DrawPanel(1, 7, 0, 420, row.top, 460, row.top + 30, std::to_string(value));
  DescribeDrinkValue(row.top, kind, value);
  SetHSliderThumb(value, 10, 6, track.x1, track.y1, track.x2, track.y2);
  MouseShow();
}

}  // namespace

void DrinkSpecDialog(int kind) {
  if (kind < dkBeer || kind > dkSpirits) return;
  const Box& frame = bac::kDialogFrame;
  MouseHide();
  DrawWindow(7, 6, frame.x1, frame.y1, frame.x2, frame.y2, "GETRÄNKE SPEZIFIKATION"_cp.view());
  DescribeWindow(frame, "GETRÄNKE SPEZIFIKATION"_cp.view(), bac::DialogCloseBox());
  DrawPanel(0, 0, 8, 175, 240, 460, 255, "GLASSGROESSE  [ cl ]");
  DrawRow(kSizeRow, kind);
  DrawPanel(0, 0, 8, 175, 300, 460, 315, "ALKOHOLGEHALT  [ % ]");
  DrawRow(kContentRow, kind);
  bac::RunDialog([&] {
    for (const DrinkRow* row : {&kSizeRow, &kContentRow}) {
      if (MouseOnControl(row->down)) Step(*row, kind, -1);
      if (MouseOnControl(row->up)) Step(*row, kind, +1);
    }
  });
  MouseSetRange(10, 120, 630, 430);
  MouseShow();
  PlotBloodAlcohol();
}
