// SPDX-License-Identifier: GPL-2.0-or-later
#include "toolkit/controls.h"

#include "platform/cp437.h"
#include "platform/semantics.h"
#include "toolkit/mouse.h"

namespace sem = pc::semantics;

namespace {

sem::Rect Rect(const Box& b) { return {b.x1, b.y1, b.x2, b.y2}; }

}  // namespace

Control ButtonControl(const Box& box, std::string_view name, std::string_view action) {
  return {box, box, crButton, std::string(name), std::string(action)};
}

Control FieldControl(const Box& box, std::string_view name) {
  return {box, box, crField, std::string(name), ""};
}

Control IconControl(int x, int y, std::string_view name, std::string_view action) {
  return ButtonControl({x, y, x + 30, y + 30}, name, action);
}

namespace {

// The width of a slider's arrow button, as DrawHSlider works it out.
int ArrowWidth(const Box& track, int divisor) {
  return divisor == 0 ? 0 : (track.x2 - track.x1) / divisor;
}

}  // namespace

Control HSliderDownArrow(const Box& track, int divisor, int hitWidth, std::string_view name,
                         std::string_view action) {
  return {{track.x1, track.y1, track.x1 + ArrowWidth(track, divisor), track.y2},
          {track.x1, track.y1, track.x1 + hitWidth, track.y2},
          crButton,
          std::string(name),
          std::string(action)};
}

Control HSliderUpArrow(const Box& track, int divisor, int hitWidth, std::string_view name,
                       std::string_view action) {
  return {{track.x2 - ArrowWidth(track, divisor), track.y1, track.x2, track.y2},
          {track.x2 - hitWidth, track.y1, track.x2, track.y2},
          crButton,
          std::string(name),
          std::string(action)};
}

Control CloseBoxControl(const Box& frame, const Box& hit) {
  return {{frame.x1 + 5, frame.y1 + 2, frame.x1 + 30, frame.y1 + 18},
          hit,
          crButton,
          "Schließen"_cp,
          "Fenster schließen"_cp};
}

bool MouseOnControl(const Control& control) {
  const Box& h = control.hit;
  return MouseInRect(h.x1, h.y1, h.x2, h.y2);
}

void DescribeControl(const Control& control, std::string_view value) {
  if (control.role == crField)
    sem::Field(Rect(control.box), control.name, value);
  else
    sem::Button(Rect(control.box), control.name, control.action);
}

void DescribeWindow(const Box& frame, std::string_view title, const Control& closeBox) {
  sem::Dialog(Rect(frame), title);
  DescribeControl(closeBox);
}
