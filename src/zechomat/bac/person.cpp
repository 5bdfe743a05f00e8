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

// One row of the dialog: a person value with its slider and field.
struct PersonRow {
  int top;
  uint8_t& (DataRecord::*field)();
};
constexpr PersonRow kWeightRow{240, &DataRecord::Weight};
constexpr PersonRow kSizeRow{280, &DataRecord::BodySize};

constexpr Box Track(const PersonRow& row) { return {215, row.top, 410, row.top + 30}; }

void DrawValue(const PersonRow& row) {
  DrawPanel(1, 7, 0, 420, row.top, 460, row.top + 30,
            std::to_string((DataModule().Data.*row.field)()));
  DescribePersonValue(row.top, (DataModule().Data.*row.field)());
}

void DrawSex() {
  DrawPanel(1, 7, 0, 420, 320, 460, 350, DataModule().Data.Sex() == 0 ? "M" : "W");
  DescribeSex();
}

void MoveThumb(const PersonRow& row) {
  const Box t = Track(row);
  SetHSliderThumb(bac::PersonPercent((DataModule().Data.*row.field)()), 10, 6, t.x1, t.y1, t.x2,
                  t.y2);
}

// Steps of 2; an odd value from a file keeps its parity and may end at 23 or 255.
void Step(const PersonRow& row, int delta) {
  uint8_t& value = (DataModule().Data.*row.field)();
  if (delta > 0 ? value >= 254 : value <= 24) return;
  MouseHide();
  value = static_cast<uint8_t>(value + delta);
  MoveThumb(row);
  DrawValue(row);
  MouseShow();
}

void SetSex(uint8_t sex) {
  MouseHide();
  DataModule().Data.Sex() = sex;
  DrawSex();
  MouseShow();
}

void SetAverage() {
  auto& Data = DataModule().Data;
  MouseHide();
  Data.BodySize() = 180;
  Data.Weight() = 80;
  Data.Sex() = 0;
  MoveThumb(kWeightRow);
  DrawValue(kWeightRow);
  MoveThumb(kSizeRow);
  DrawValue(kSizeRow);
  DrawSex();
  MouseShow();
}

struct PersonButton {
  Control control;
  void (*run)();
};

// The dialog's buttons in the order a click tests them; the close box last, in RunDialog.
enum : size_t { pbWeightDown, pbWeightUp, pbSizeDown, pbSizeUp, pbFemale, pbMale, pbAverage };
const PersonButton kButtons[] = {
    {HSliderDownArrow(Track(kWeightRow), 10, 25, "Gewicht weniger", "2 kg weniger"),
     [] { Step(kWeightRow, -2); }},
    {HSliderUpArrow(Track(kWeightRow), 10, 25, "Gewicht mehr", "2 kg mehr"),
     [] { Step(kWeightRow, +2); }},
    {HSliderDownArrow(Track(kSizeRow), 10, 25, "Größe weniger"_cp.view(), "2 cm weniger"),
     [] { Step(kSizeRow, -2); }},
    {HSliderUpArrow(Track(kSizeRow), 10, 25, "Größe mehr"_cp.view(), "2 cm mehr"),
     [] { Step(kSizeRow, +2); }},
    {IconControl(345, 320, "Frau", "Geschlecht weiblich"), [] { SetSex(1); }},
    {IconControl(380, 320, "Mann", "Geschlecht männlich"_cp.view()), [] { SetSex(0); }},
    {ButtonControl({175, 320, 340, 350}, "Durchschnitt", "180 cm, 80 kg, männlich"_cp.view()),
     SetAverage},
};

const Control& Button(size_t index) { return kButtons[index].control; }

}  // namespace

namespace bac {

// value x 100 / 254 rounded down: the old factor 0.3937007874 is 1/2.54 cut
// short, and in doubles it would put 254 at 99 instead of 100.
int PersonPercent(int value) { return value * 100 / 254; }

}  // namespace bac

void PersonDialog() {
  auto& Data = DataModule().Data;
  const Box& frame = bac::kDialogFrame;
  const Box weight = Track(kWeightRow), size = Track(kSizeRow);
  const Box& average = Button(pbAverage).box;
  MouseHide();
  DrawWindow(7, 6, frame.x1, frame.y1, frame.x2, frame.y2, "PERSON");
  DescribeWindow(frame, "PERSON", bac::DialogCloseBox());
  DrawIcon("GEWICHT", 175, 240, 1);
  DrawHSlider(bac::PersonPercent(Data.Weight()), 10, 6, weight.x1, weight.y1, weight.x2, weight.y2);
  DrawValue(kWeightRow);
  DrawIcon("PERSON", 175, 280, 1);
  DrawHSlider(bac::PersonPercent(Data.BodySize()), 10, 6, size.x1, size.y1, size.x2, size.y2);
  DrawValue(kSizeRow);
  DrawPanel(0, 0, 8, average.x1, average.y1, average.x2, average.y2, "DURCHSCHNITT");
  DrawIcon("FRAU", Button(pbFemale).box.x1, Button(pbFemale).box.y1, 1);
  DrawIcon("MANN", Button(pbMale).box.x1, Button(pbMale).box.y1, 1);
  DrawSex();
  // In the order they are drawn, which is the order they are read in.
  for (size_t b : {pbWeightDown, pbWeightUp, pbSizeDown, pbSizeUp, pbAverage, pbFemale, pbMale})
    DescribeControl(Button(b));
  bac::RunDialog([] {
    for (const PersonButton& button : kButtons)
      if (MouseOnControl(button.control)) button.run();
  });
  MouseSetRange(10, 120, 630, 430);
  MouseShow();
}
