// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/picture.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string_view>

#include "platform/memory.h"
#include "platform/mouse_host.h"

namespace host {
namespace {

using pc::kTextColumns;
using pc::kTextRows;

// The arrow pointer, hot spot at the tip (0, 0): 'X' black outline, 'o' white.
constexpr std::string_view kArrow[] = {
    "X          ", "XX         ", "XoX        ", "XooX       ", "XoooX      ",
    "XooooX     ", "XoooooX    ", "XooooooX   ", "XoooooooX  ", "XooooooooX ",
    "XoooooooooX", "XooooooXXXX", "XoooXooX   ", "XooXXooX   ", "XoX  XooX  ",
    "XX   XooX  ", "X     XooX ", "      XooX ", "       XX  ",
};
constexpr int kArrowW = 11, kArrowH = static_cast<int>(std::size(kArrow));

Rect Intersect(const Rect& a, const Rect& b) {
  int x1 = std::max(a.x, b.x), y1 = std::max(a.y, b.y);
  int x2 = std::min(a.x + a.w, b.x + b.w), y2 = std::min(a.y + a.h, b.y + b.h);
  if (x2 <= x1 || y2 <= y1) return {};
  return {x1, y1, x2 - x1, y2 - y1};
}

// The pointer's box on a frame of `width` x `height`, clipped to it.
Rect PointerBox(const Pointer& p, int width, int height) {
  if (!p.visible) return {};
  Rect box = p.text ? Rect{p.x * (width / kTextColumns), p.y * (height / kTextRows),
                           width / kTextColumns, height / kTextRows}
                    : Rect{p.x, p.y, kArrowW, kArrowH};
  return Intersect(box, {0, 0, width, height});
}

// Groups the rows of pixels that changed into rectangles: each run of
// changed rows is one rectangle from its leftmost to its rightmost change.
class RowRuns {
 public:
  explicit RowRuns(std::vector<Rect>& out) : out_(out) {}

  // Row y holds `now` (w pixels) where it held `before`.
  void Row(int y, const uint32_t* now, const uint32_t* before, int w) {
    if (std::memcmp(now, before, sizeof(uint32_t) * w) == 0) {
      End();
      return;
    }
    int l = 0, r = w - 1;
    while (now[l] == before[l]) ++l;
    while (now[r] == before[r]) --r;
    if (start_ < 0) {
      start_ = y;
      left_ = l;
      right_ = r;
    } else {
      left_ = std::min(left_, l);
      right_ = std::max(right_, r);
    }
    last_ = y;
  }

  // A row that stayed the same, or the last row: the run so far is done.
  void End() {
    if (start_ >= 0) out_.push_back({left_, start_, right_ - left_ + 1, last_ - start_ + 1});
    start_ = -1;
  }

 private:
  std::vector<Rect>& out_;
  int start_ = -1, last_ = -1, left_ = 0, right_ = 0;
};

// Where `a` and `b` (same size) differ.
void Diff(const pc::vga::Frame& a, const pc::vga::Frame& b, std::vector<Rect>& out) {
  RowRuns runs(out);
  for (int y = 0; y < a.height; ++y) {
    size_t at = static_cast<size_t>(y) * a.width;
    runs.Row(y, &a.pixels[at], &b.pixels[at], a.width);
  }
  runs.End();
}

// Whether two lines of a plane hold the same bytes, eight at a time (the web
// build's memcmp goes byte by byte).
bool SameLine(const uint8_t* a, const uint8_t* b) {
  for (int i = 0; i < pc::vga::kWidth / 8; i += 8) {
    uint64_t u, v;
    std::memcpy(&u, a + i, 8);
    std::memcpy(&v, b + i, 8);
    if (u != v) return false;
  }
  return true;
}

void CopyRect(const pc::vga::Frame& from, pc::vga::Frame& to, const Rect& r) {
  for (int y = r.y; y < r.y + r.h; ++y) {
    size_t at = static_cast<size_t>(y) * from.width + r.x;
    std::memcpy(&to.pixels[at], &from.pixels[at], sizeof(uint32_t) * r.w);
  }
}

}  // namespace

Pointer CurrentPointer() {
  Pointer p;
  p.visible = pc::mouse::PointerVisible();
  if (!p.visible) return p;
  p.text = pc::vga::Mode() == pc::kTextMode;
  if (!p.text) {
    p.x = pc::mouse::X();
    p.y = pc::mouse::Y();
    return p;
  }
  // Text mode: columns count 8 units; rows 8 units in a 200-line range,
  // else the range's 480 lines spread over the 25 rows.
  int x1, y1, x2, y2;
  pc::mouse::Range(x1, y1, x2, y2);
  p.x = std::clamp(pc::mouse::X() / 8, 0, kTextColumns - 1);
  p.y = std::clamp(y2 < 200 ? pc::mouse::Y() / 8 : pc::mouse::Y() * kTextRows / pc::vga::kHeight, 0,
                   kTextRows - 1);
  return p;
}

const std::vector<Rect>& Picture::Take(bool blinkOn, const Pointer& pointer, bool all) {
  dirty_.clear();
  bool rerender = !taken_ || pc::vga::ChangeCount() != change_;
  bool byLines = false;  // changedLines_ holds what changed
  if (rerender) {
    change_ = pc::vga::ChangeCount();
    byLines = taken_ && RenderChangedLines();
    if (!byLines) {
      pc::vga::Render(on_, true);
      blinkRects_.clear();
      bool text = on_.width == kTextColumns * 9;
      if (text) {
        pc::vga::Render(off_, false);
        Diff(on_, off_, blinkRects_);
      }
      KeepPlanes();
    }
  }
  const pc::vga::Frame& base = (blinkRects_.empty() || blinkOn) ? on_ : off_;
  Rect whole{0, 0, base.width, base.height};
  if (!taken_ || all || base_.width != base.width || base_.height != base.height) {
    base_ = base;
    composed_.width = base.width;
    composed_.height = base.height;
    composed_.pixels.resize(base.pixels.size());
    dirty_.push_back(whole);
  } else {
    if (byLines) {
      dirty_ = changedLines_;
    } else if (rerender) {
      Diff(base_, base, dirty_);
    } else if (blinkOn != phase_) {
      dirty_ = blinkRects_;
    }
    for (const Rect& r : dirty_) CopyRect(base, base_, r);
    if (!(pointer == pointer_)) {
      for (const Pointer* p : {static_cast<const Pointer*>(&pointer_), &pointer}) {
        Rect box = PointerBox(*p, base.width, base.height);
        if (box.w > 0) dirty_.push_back(box);
      }
    }
  }
  taken_ = true;
  phase_ = blinkOn;
  pointer_ = pointer;
  for (const Rect& r : dirty_) Compose(r);
  return dirty_;
}

// Graphics mode with the colours of the screen rendered last: renders anew
// only the lines whose plane bytes changed, into on_, and finds where their
// pixels changed. Comparing the planes costs far less
// than rendering all of them, and most drawing (a status line, a hint, a
// button) touches a few lines. False: the whole screen must be rendered.
bool Picture::RenderChangedLines() {
  constexpr int kLineBytes = pc::vga::kWidth / 8;
  constexpr int kW = pc::vga::kWidth, kH = pc::vga::kHeight;
  std::array<uint32_t, 16> colours;
  pc::vga::GraphicsColours(colours.data());
  if (keptPlanes_.empty() || pc::vga::Mode() == pc::kTextMode || !pc::vga::DisplayOn() ||
      colours != keptColours_ || on_.width != kW || on_.height != kH)
    return false;
  changedLines_.clear();
  oldLine_.resize(kW);
  RowRuns runs(changedLines_);
  for (int y = 0; y < kH; ++y) {
    bool planesChanged = false;
    for (int p = 0; p < 4; ++p) {
      const uint8_t* now = pc::vga::Plane(p) + y * kLineBytes;
      uint8_t* kept = &keptPlanes_[(static_cast<size_t>(p) * kH + y) * kLineBytes];
      if (SameLine(now, kept)) continue;
      std::memcpy(kept, now, kLineBytes);
      planesChanged = true;
    }
    if (!planesChanged) {
      runs.End();
      continue;
    }
    uint32_t* line = &on_.pixels[static_cast<size_t>(y) * kW];
    std::copy(line, line + kW, oldLine_.begin());
    pc::vga::RenderLines(on_, y, 1);
    runs.Row(y, line, oldLine_.data(), kW);
  }
  runs.End();
  return true;
}

// Graphics mode, shown: the planes and colours of the screen just rendered.
void Picture::KeepPlanes() {
  keptPlanes_.clear();
  if (pc::vga::Mode() == pc::kTextMode || !pc::vga::DisplayOn() || on_.width != pc::vga::kWidth ||
      on_.height != pc::vga::kHeight)
    return;
  constexpr size_t kPlaneBytes = pc::vga::kWidth / 8 * pc::vga::kHeight;
  keptPlanes_.resize(4 * kPlaneBytes);
  for (int p = 0; p < 4; ++p)
    std::memcpy(&keptPlanes_[p * kPlaneBytes], pc::vga::Plane(p), kPlaneBytes);
  pc::vga::GraphicsColours(keptColours_.data());
}

// The part `r` of the picture: the base, and the pointer over it.
void Picture::Compose(const Rect& r) {
  CopyRect(base_, composed_, r);
  Rect box = Intersect(PointerBox(pointer_, composed_.width, composed_.height), r);
  if (box.w == 0) return;
  const int w = composed_.width;
  if (pointer_.text) {
    for (int y = box.y; y < box.y + box.h; ++y)
      for (int x = box.x; x < box.x + box.w; ++x) composed_.pixels[y * w + x] ^= 0xFFFFFF;
    return;
  }
  for (int y = box.y; y < box.y + box.h; ++y) {
    std::string_view row = kArrow[y - pointer_.y];
    for (int x = box.x; x < box.x + box.w; ++x) {
      char c = row[x - pointer_.x];
      if (c != ' ') composed_.pixels[y * w + x] = c == 'X' ? 0x000000 : 0xFFFFFF;
    }
  }
}

}  // namespace host
