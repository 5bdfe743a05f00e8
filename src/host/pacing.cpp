// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/pacing.h"

#include <algorithm>

#include "platform/vga.h"

namespace host {

bool Pacing::Poll(const Look& look) {
  bool same = !look.input && look.screenChanges == last_.screenChanges &&
              look.printerWrites == last_.printerWrites && look.pointer == last_.pointer;
  last_ = look;
  quietPolls_ = same ? quietPolls_ + 1 : 0;
  return Waits();
}

void Pacing::Observe(uint64_t now, bool pending, bool pointerHidden) {
  if (pointerHidden && hiddenSince_ == kNever) hiddenSince_ = now;
  if (!pointerHidden) hiddenSince_ = kNever;
  if (!pending) pendingSince_ = kNever;
  if (pending && pendingSince_ == kNever) pendingSince_ = now;
}

bool Pacing::PointerJustHidden(uint64_t now) const {
  return hiddenSince_ != kNever && now - hiddenSince_ < kHiddenSettleMs;
}

bool Pacing::PresentDue(uint64_t now, bool busy) const {
  if (pendingSince_ == kNever) return false;
  if (busy && now - pendingSince_ < kPresentIntervalMs) return false;
  if (PointerJustHidden(now) && !Waits()) return false;
  return !presented_ || now - lastPresent_ >= kPresentIntervalMs;
}

void Pacing::Presented(uint64_t now) {
  presented_ = true;
  lastPresent_ = now;
}

uint64_t Pacing::FrameDue(uint64_t now) const {
  if (pendingSince_ == kNever) return kNever;
  uint64_t due = presented_ ? lastPresent_ + kPresentIntervalMs : now;
  if (PointerJustHidden(now) && !Waits()) due = std::max(due, hiddenSince_ + kHiddenSettleMs);
  return due;
}

uint64_t NextBlink(uint64_t now) {
  return (now / pc::vga::kBlinkHalfPeriodMs + 1) * pc::vga::kBlinkHalfPeriodMs;
}

namespace {
bool steadyBlink = false;
}  // namespace

void SetSteadyBlink(bool steady) { steadyBlink = steady; }
bool SteadyBlink() { return steadyBlink; }
bool BlinkShown(uint64_t now) { return steadyBlink || pc::vga::BlinkOn(now); }

}  // namespace host
