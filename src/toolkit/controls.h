// SPDX-License-Identifier: GPL-2.0-or-later
// A screen's controls, each declared once: where it is drawn, where a click
// works it, what it is and what it does. The drawing takes its coordinates
// from the declaration, the click loop tests its hit rectangle and the
// screen's meaning describes it, so the three cannot drift apart.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// A rectangle with both corners inside, as DrawPanel and MouseInRect take it.
struct Box {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// What a control is to the screen's meaning.
enum ControlRole : uint8_t {
  crButton,  // clicked to do its action
  crField,   // clicked to edit its text
};

struct Control {
  Box box;  // drawn and described here
  Box hit;  // a click here works it; its middle lies in here too
  ControlRole role = crButton;
  std::string name;    // CP437
  std::string action;  // what a click does, in words (CP437)
};

// A button or a text field drawn where it is clicked.
Control ButtonControl(const Box& box, std::string_view name, std::string_view action);
Control FieldControl(const Box& box, std::string_view name);
// An icon button at (x, y): drawn and hit in (x, y)-(x + 30, y + 30).
Control IconControl(int x, int y, std::string_view name, std::string_view action);
// The arrow buttons DrawHSlider draws at the ends of the slider `track` with
// `divisor`, each clicked within `hitWidth` pixels of its end.
Control HSliderDownArrow(const Box& track, int divisor, int hitWidth, std::string_view name,
                         std::string_view action);
Control HSliderUpArrow(const Box& track, int divisor, int hitWidth, std::string_view name,
                       std::string_view action);
// The close box DrawWindow draws into the window at `frame`, clicked in `hit`.
Control CloseBoxControl(const Box& frame, const Box& hit);

// Whether the pointer is in the control's hit rectangle (MouseInRect).
bool MouseOnControl(const Control& control);

// Tells the PC what the control is: a button with its action, or a field
// showing `value`.
void DescribeControl(const Control& control, std::string_view value = {});
// The window drawn by DrawWindow at `frame`, and its close box.
void DescribeWindow(const Box& frame, std::string_view title, const Control& closeBox);
