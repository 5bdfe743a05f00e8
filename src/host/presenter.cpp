#include "host/presenter.h"

#include <algorithm>

#include "platform/mouse_host.h"
#include "platform/printer.h"

namespace host {

bool Presenter::Poll(uint64_t now, bool input) {
  Observe(now);
  return pacing_.Poll({input, pc::vga::ChangeCount(), pc::printer::WriteCount(), CurrentPointer()});
}

void Presenter::Observe(uint64_t now) {
  bool hidden = pc::mouse::DriverActive() && !pc::mouse::PointerVisible();
  bool pending = redraw_ || !presented_ || picture_.Stale() ||
                 !(CurrentPointer() == picture_.LastPointer()) ||
                 (picture_.Blinks() && BlinkShown(now) != picture_.LastPhase());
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
  const std::vector<Rect>& rects = picture_.Take(BlinkShown(now), CurrentPointer(), all);
  if (all || !rects.empty()) {
    show(picture_.Shown(), rects, all);
    presented_ = true;
    pacing_.Presented(now);
  }
  redraw_ = false;
  pacing_.Settled();
}

uint64_t Presenter::NextDeadline(uint64_t now, uint64_t until, bool visible) const {
  uint64_t next = until;
  if (visible) {
    next = std::min(next, pacing_.FrameDue(now));
    if (picture_.Blinks() && !SteadyBlink()) next = std::min(next, NextBlink(now));
  }
  return std::min(next, pc::printer::NextTickDue());
}

}  // namespace host
