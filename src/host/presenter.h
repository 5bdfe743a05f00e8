// SPDX-License-Identifier: GPL-2.0-or-later
// The picture a host shows and when it shows it: what every host that shows
// the PC to a person does alike. The backend gives it the host's time and a
// way to put rectangles of the picture on its medium.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "host/pacing.h"
#include "host/picture.h"
#include "platform/vga.h"

namespace host {

class Presenter {
 public:
  // Puts `rects` of `picture` on the medium; `all`: the whole of it.
  using Show =
      std::function<void(const pc::vga::Frame& picture, const std::vector<Rect>& rects, bool all)>;
  // A medium that shows text mode as characters (the terminal) shows the text
  // screen itself: `all` when everything is to be drawn anew; returns whether
  // something on it blinks. The picture is not rendered then.
  using ShowText = std::function<bool(uint64_t now, bool all)>;
  void SetTextCells(ShowText showText) { showText_ = std::move(showText); }

  // A poll of the program's at `now`; `input`: the host delivered input
  // since the last one. True when the program waits for the user.
  bool Poll(uint64_t now, bool input);
  // The program delayed or input woke the host: a new quiet run starts.
  void Restart() { pacing_.Restart(); }
  bool Waits() const { return pacing_.Waits(); }

  // The medium lost what it showed (uncovered, resized): all of it again.
  void RedrawAll() { redraw_ = true; }

  // Notes what waits to be shown at `now`.
  void Observe(uint64_t now);
  // Shows what waits, when the policy says so; `busy`: the program is not
  // waiting, so only a change that has waited a whole refresh is shown.
  void Present(uint64_t now, bool busy, const Show& show);
  // Shows what waits now, whatever the policy: the last frame of a run.
  void PresentLast(uint64_t now, const Show& show);

  // When the host must look again without input, at most `until`: a
  // held-back frame, the next blink, the printer's next deadline. `visible`
  // false: nobody sees the medium, frames and blinks do not count.
  uint64_t NextDeadline(uint64_t now, uint64_t until, bool visible = true) const;

  const Picture& picture() const { return picture_; }

 private:
  void Take(uint64_t now, const Show& show);

  bool TextCells() const;

  Picture picture_;
  Pacing pacing_;
  bool presented_ = false;
  bool redraw_ = false;
  // Text mode shown as characters: what was shown last.
  ShowText showText_;
  bool textShown_ = false;  // the last frame went as characters
  uint64_t textChange_ = 0;
  Pointer textPointer_;
  bool textPhase_ = true, textBlinks_ = false;
};

}  // namespace host
