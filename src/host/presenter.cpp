// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/presenter.h"

#include <algorithm>

#include "platform/memory.h"
#include "platform/mouse_host.h"
#include "platform/printer.h"

namespace host {

bool Presenter::Poll(uint64_t now, bool input) {
  Observe(now);
  return pacing_.Poll({input, pc::vga::ChangeCount(), pc::printer::WriteCount(), CurrentPointer()});
}

bool Presenter::TextCells() const { return showText_ && pc::vga::Mode() == pc::kTextMode; }

void Presenter::Observe(uint64_t now) {
  bool hidden = pc::mouse::DriverActive() && !pc::mouse::PointerVisible();
  bool pending = redraw_ || !presented_;
  if (TextCells()) {
    pending = pending || !textShown_ || pc::vga::ChangeCount() != textChange_ ||
              !(CurrentPointer() == textPointer_) ||
              (textBlinks_ && BlinkShown(now) != textPhase_);
  } else {
    pending = pending || textShown_ || picture_.Stale() ||
              !(CurrentPointer() == picture_.LastPointer()) ||
              (picture_.Blinks() && BlinkShown(now) != picture_.LastPhase());
  }
  pacing_.Observe(now, pending, hidden);
}

void Presenter::Present(uint64_t now, bool busy, const Show& show) {
  if (pacing_.PresentDue(now, busy)) Take(now, show);
}

void Presenter::PresentLast(uint64_t now, const Show& show) {
  Observe(now);
  if (pacing_.Pending()) Take(now, show);
}

void Presenter::Take(uint64_t now, const Show& show) {
  bool all = redraw_ || !presented_;
  if (TextCells()) {
    bool phase = BlinkShown(now);
    textBlinks_ = showText_(now, all || !textShown_);
    textShown_ = true;
    textChange_ = pc::vga::ChangeCount();
    textPointer_ = CurrentPointer();
    textPhase_ = phase;
    presented_ = true;
    pacing_.Presented(now);
  } else {
    // Characters were shown over the last picture: all of it again.
    all = all || textShown_;
    textShown_ = false;
    const std::vector<Rect>& rects = picture_.Take(BlinkShown(now), CurrentPointer(), all);
    if (all || !rects.empty()) {
      show(picture_.Shown(), rects, all);
      presented_ = true;
      pacing_.Presented(now);
    }
  }
  redraw_ = false;
  pacing_.Settled();
}

uint64_t Presenter::NextDeadline(uint64_t now, uint64_t until, bool visible) const {
  uint64_t next = until;
  if (visible) {
    next = std::min(next, pacing_.FrameDue(now));
    bool blinks = TextCells() ? textBlinks_ : picture_.Blinks();
    if (blinks && !SteadyBlink()) next = std::min(next, NextBlink(now));
  }
  return std::min(next, pc::printer::NextTickDue());
}

}  // namespace host
