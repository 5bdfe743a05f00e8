#include "host/picture.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string_view>

#include "platform/mouse_host.h"

namespace host {
namespace {

constexpr int kTextColumns = 80, kTextRows = 25;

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

// Rows that differ between `a` and `b` (same size), grouped: each run of
// changed rows is one rectangle from its leftmost to its rightmost change.
void Diff(const pc::vga::Frame& a, const pc::vga::Frame& b, std::vector<Rect>& out) {
  const int w = a.width;
  int runStart = -1, left = 0, right = 0;
  for (int y = 0; y <= a.height; ++y) {
    const uint32_t* ra = y < a.height ? &a.pixels[static_cast<size_t>(y) * w] : nullptr;
    const uint32_t* rb = y < a.height ? &b.pixels[static_cast<size_t>(y) * w] : nullptr;
    bool changed = ra && std::memcmp(ra, rb, sizeof(uint32_t) * w) != 0;
    if (changed) {
      int l = 0, r = w - 1;
      while (ra[l] == rb[l]) ++l;
      while (ra[r] == rb[r]) --r;
      if (runStart < 0) {
        runStart = y;
        left = l;
        right = r;
      } else {
        left = std::min(left, l);
        right = std::max(right, r);
      }
    } else if (runStart >= 0) {
      out.push_back({left, runStart, right - left + 1, y - runStart});
      runStart = -1;
    }
  }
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
  p.text = pc::vga::Mode() == 0x03;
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
  if (rerender) {
    change_ = pc::vga::ChangeCount();
    pc::vga::Render(on_, true);
    blinkRects_.clear();
    bool text = on_.width == kTextColumns * 9;
    if (text) {
      pc::vga::Render(off_, false);
      Diff(on_, off_, blinkRects_);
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
    if (rerender) {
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
