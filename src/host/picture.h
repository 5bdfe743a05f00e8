// SPDX-License-Identifier: GPL-2.0-or-later
// The picture a window or a web page shows: the PC's screen as the display
// renders it with the mouse driver's pointer drawn over it, and which parts
// of it changed since it was last shown, so that a host redraws only those.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/vga.h"

namespace host {

// A rectangle of picture pixels: x, y its top left, w x h its size.
struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const Rect&) const = default;
};

// The pointer as the driver shows it: the arrow with its tip at (x, y) in
// graphics mode; in text mode the cell (x, y) = (column, row), inverted.
struct Pointer {
  bool visible = false;
  bool text = false;
  int x = 0, y = 0;
  bool operator==(const Pointer&) const = default;
};

// Where the driver's pointer shows now on the PC's screen.
Pointer CurrentPointer();

class Picture {
 public:
  // Takes the PC's screen as it is now in blink phase `blinkOn`, with
  // `pointer` over it. Returns the rectangles that differ from the last
  // picture taken; with `all`, or when the picture changed size, one
  // rectangle covering all of it.
  const std::vector<Rect>& Take(bool blinkOn, const Pointer& pointer, bool all);

  // The picture last taken, pointer included.
  const pc::vga::Frame& Shown() const { return composed_; }
  // Whether blinking characters or the cursor show on it: only then does the
  // blink phase change the picture.
  bool Blinks() const { return !blinkRects_.empty(); }
  // Whether the PC's screen may have changed since the last Take.
  bool Stale() const { return !taken_ || pc::vga::ChangeCount() != change_; }
  const Pointer& LastPointer() const { return pointer_; }
  bool LastPhase() const { return phase_; }

 private:
  void Compose(const Rect& r);
  bool RenderChangedLines();
  void KeepPlanes();

  bool taken_ = false;
  uint64_t change_ = 0;
  bool phase_ = true;
  Pointer pointer_;
  pc::vga::Frame on_, off_;  // the screen in both blink phases (off_: text mode only)
  pc::vga::Frame base_;      // what is shown under the pointer
  pc::vga::Frame composed_;  // base_ with the pointer
  std::vector<Rect> blinkRects_;
  std::vector<Rect> dirty_;
  // Graphics mode: the planes and colours on_ shows, so that a change
  // renders only the lines whose plane bytes differ (empty: render all).
  std::vector<uint8_t> keptPlanes_;
  std::array<uint32_t, 16> keptColours_{};
  std::vector<Rect> changedLines_;
  std::vector<uint32_t> oldLine_;
};

}  // namespace host
