// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/sdl/desktop_access.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "host/keyboard_input.h"
#include "host/keys.h"
#include "host/pacing.h"
#include "host/sdl/window_output.h"
#include "platform/host.h"
#include "platform/memory.h"
#include "platform/mouse_host.h"
#include "platform/vga.h"

namespace host {
namespace {

constexpr uint64_t kNoTime = ~uint64_t{0};
// The meaning is read at most this often: a pointer sweeping the toolbar
// has the hover help redraw the status line at every move, and nobody
// needs the trees between. A change after a quiet spell is read at once.
constexpr uint64_t kGapMs = 100;

// The host's keys, as F1 says them.
constexpr const char* kHelp =
    "Tab und Umschalt+Tab: nächstes und voriges Bedienelement. Eingabe oder Leertaste: "
    "betätigen. F1: diese Hilfe. Alt+Eingabe: Vollbild. Strg+F5: Bild speichern. "
    "Alle anderen Tasten gehen an das Programm.";

// The focus frame: two pixels of yellow inside a pixel of black on either
// side, round the control.
constexpr uint32_t kFrameColour = 0xFFFF00;
constexpr int kFrameOut = 2;

std::string Key(uint32_t id) { return "n" + std::to_string(id); }

// The characters of a UTF-8 text, each as its bytes.
std::vector<std::string> Characters(const std::string& s) {
  std::vector<std::string> out;
  for (size_t i = 0; i < s.size();) {
    size_t n = 1;
    while (i + n < s.size() && (static_cast<unsigned char>(s[i + n]) & 0xC0) == 0x80) ++n;
    out.push_back(s.substr(i, n));
    i += n;
  }
  return out;
}

Rect Clip(Rect r, int w, int h) {
  int x1 = std::clamp(r.x, 0, w), y1 = std::clamp(r.y, 0, h);
  int x2 = std::clamp(r.x + r.w, 0, w), y2 = std::clamp(r.y + r.h, 0, h);
  return {x1, y1, x2 - x1, y2 - y1};
}

void Copy(const pc::vga::Frame& from, pc::vga::Frame& to, const Rect& r) {
  for (int y = r.y; y < r.y + r.h; ++y) {
    auto at = static_cast<size_t>(y) * static_cast<size_t>(from.width) + static_cast<size_t>(r.x);
    std::copy_n(from.pixels.begin() + static_cast<std::ptrdiff_t>(at), r.w,
                to.pixels.begin() + static_cast<std::ptrdiff_t>(at));
  }
}

// The frame's lines round `inner`, inside the picture.
void DrawFrame(pc::vga::Frame& f, const Rect& inner) {
  auto put = [&](int x, int y, uint32_t colour) {
    if (x < 0 || y < 0 || x >= f.width || y >= f.height) return;
    uint32_t& p =
        f.pixels[static_cast<size_t>(y) * static_cast<size_t>(f.width) + static_cast<size_t>(x)];
    p = (p & 0xFF000000u) | colour;
  };
  for (int ring = 0; ring < kFrameOut + 2; ++ring) {
    int d = ring + 1;  // distance outside the control
    uint32_t colour = ring == 0 || ring == kFrameOut + 1 ? 0x000000u : kFrameColour;
    int x1 = inner.x - d, y1 = inner.y - d, x2 = inner.x + inner.w - 1 + d,
        y2 = inner.y + inner.h - 1 + d;
    for (int x = x1; x <= x2; ++x) {
      put(x, y1, colour);
      put(x, y2, colour);
    }
    for (int y = y1; y <= y2; ++y) {
      put(x1, y, colour);
      put(x2, y, colour);
    }
  }
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at <= text.size()) {
    size_t end = std::min(text.find('\n', at), text.size());
    out.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

// What a reader of the text screen hears when it changed from `before` to
// `after`: the lines a scroll brought in (INSTALL's manual moved by a few
// lines), else the whole screen; blank lines and leading blanks left out.
std::string NewLines(const std::string& before, const std::string& after) {
  std::vector<std::string> a = Lines(before), b = Lines(after);
  size_t from = 0, to = b.size();
  // A scroll by up to a few lines, either way, between unchanged rows.
  constexpr size_t kMostScrolled = 5;
  bool found = false;
  if (a.size() == b.size()) {
    size_t top = 0;
    while (top < a.size() && a[top] == b[top]) ++top;
    size_t bottom = 0;
    while (bottom < a.size() - top && a[a.size() - 1 - bottom] == b[b.size() - 1 - bottom])
      ++bottom;
    size_t n = a.size() - top - bottom;  // the rows that scroll
    for (size_t k = 1; k <= kMostScrolled && k < n && !found; ++k) {
      bool down = true, up = true;
      for (size_t i = 0; i + k < n; ++i) {
        down = down && b[top + i] == a[top + i + k];
        up = up && b[top + i + k] == a[top + i];
      }
      if (down) {
        from = top + n - k;
        to = top + n;
        found = true;
      } else if (up) {
        from = top;
        to = top + k;
        found = true;
      }
    }
  }
  std::string out;
  for (size_t i = from; i < to; ++i) {
    std::string line = b[i];
    line.erase(0, std::min(line.find_first_not_of(' '), line.size()));
    if (!line.empty()) out += (out.empty() ? "" : "\n") + line;
  }
  return out;
}

}  // namespace

DesktopAccess::DesktopAccess(SDL_Window* window, std::string program, bool speech,
                             std::function<void(const std::string&)> tell,
                             std::function<void()> wake)
    : window_(window), program_(std::move(program)), tell_(std::move(tell)) {
  if (speech)
    speech_ = std::make_unique<Speech>(MakeSpdSay(program_), [this](const std::string& line) {
      std::fprintf(stderr, "%s\n", line.c_str());
      if (tell_) tell_(line);
    });
  bridge_ = atspi::Bridge::Start(program_, program_, std::move(wake));
}

// The window speaks where nobody else does: not while a screen reader runs,
// nor before the bridge knows whether one does.
bool DesktopAccess::Voiced() const {
  return speech_ && !speech_->Silent() &&
         !(bridge_ && (!bridge_->Settled() || bridge_->ScreenReader()));
}

bool DesktopAccess::Poll(uint64_t now, bool waiting) {
  // The host's input reaches the program where a script's would: when it
  // asks for a key with nothing unread, not while it tests where the
  // pointer is.
  bool asks = waiting && pc::KeyboardPoll();
  const bool gives = (click_ || !keys_.empty()) && asks;
  if (click_ && asks) {
    // Moved, pressed and released at once, as an input script's `click`:
    // the program sees the click where the control is, and no hover before.
    pc::mouse::HostMove(click_->first, click_->second);
    pc::mouse::HostButton(0, true);
    pc::mouse::HostButton(0, false);
    click_.reset();
  } else if (!keys_.empty() && asks) {
    KeyboardInput keyboard;
    PcKey k = keys_.front();
    keys_.erase(keys_.begin());
    keyboard.Down(k);
    keyboard.Up(k);
  }
  if (bridge_) {
    for (const atspi::Request& r : bridge_->TakeRequests()) {
      if (r.what == atspi::Request::What::kClick) {
        // As a click of the user's: the focus goes to what it works.
        navigator_.FocusAt(r.x, r.y);
        Activation a;
        a.kind = Activation::kClick;
        a.x = r.x;
        a.y = r.y;
        Carry(a);
      } else if (r.what == atspi::Request::What::kFocus) {
        if (const atspi::Item* item = tree_.Find(r.key))
          if (navigator_.FocusAt(item->MiddleX(), item->MiddleY())) framed_ = true;
      }
    }
  }
  std::vector<pc::semantics::Announcement> heard = pc::TakeAnnouncements();
  if (speech_) {
    if (Voiced() && !heard.empty())
      speech_->Hear(heard, now);
    else
      speech_->Tick(now);
  }
  for (const pc::semantics::Announcement& a : heard)
    held_.push_back({a.text, a.live == "assertive"});
  TakeMeaning(now, held_);
  return gives;
}

void DesktopAccess::TakeMeaning(uint64_t now, std::vector<atspi::Announcement>& heard) {
  bool bridged = bridge_ && bridge_->Connected();
  // Nobody follows the meaning yet (no voice, no screen reader, no Tab):
  // reading it would cost every change for nothing.
  if (!speech_ && !bridged && !framed_) {
    heard.clear();
    return;
  }
  uint64_t changes = pc::SemanticsChangeCount();
  uint64_t screen = pc::vga::Mode() == pc::kGraphicsMode ? 0 : pc::vga::ChangeCount();
  bool changed = changes != changes_ || screen != screen_;
  if (changed && changes_ != kNoTime && now < builtAt_ + kGapMs) {
    due_ = builtAt_ + kGapMs;
    changed = false;
  }
  if (changed) {
    changes_ = changes;
    screen_ = screen;
    builtAt_ = now;
    due_ = kNoTime;
    json_ = pc::SemanticsJson();
    Meaning meaning;
    if (ParseMeaning(json_, meaning)) navigator_.Update(meaning);
    atspi::Tree before = std::move(tree_);
    if (speech_ || bridged) tree_ = atspi::ReadTree(json_);
    Greet(now);
    if (Voiced()) SpeakChanges(now, before);
  }
  Greet(now);
  if (!bridged) {
    heard.clear();
    return;
  }
  std::string focus = FocusKey();
  if (changed || !published_ || !heard.empty() || focus != publishedFocus_) {
    published_ = true;
    publishedFocus_ = focus;
    Publish(std::exchange(heard, {}));
  }
}

// What the program is, first, once the voice may speak and the screen has
// a name.
void DesktopAccess::Greet(uint64_t now) {
  if (greeted_ || !Voiced() || tree_.name.empty()) return;
  greeted_ = true;
  speech_->Say({tree_.name + ". F1: Hilfe zu den Tasten.", false, false}, now);
}

void DesktopAccess::Publish(std::vector<atspi::Announcement> heard) {
  atspi::Snapshot s;
  if (json_.empty()) json_ = pc::SemanticsJson();
  s.semantics = json_;
  s.focus = FocusKey();
  s.announcements = std::move(heard);
  s.geometry = Where();
  bridge_->Publish(std::move(s));
}

std::string DesktopAccess::FocusKey() const {
  const Control* c = navigator_.Focused();
  return c ? Key(c->id) : std::string();
}

atspi::Geometry DesktopAccess::Where() const {
  atspi::Geometry g;
  SDL_GetWindowPosition(window_, &g.windowX, &g.windowY);
  SDL_GetWindowSize(window_, &g.windowW, &g.windowH);
  SDL_Rect place = PicturePlace(g.windowW, g.windowH);
  g.pictureX = g.windowX + place.x;
  g.pictureY = g.windowY + place.y;
  g.pictureW = place.w;
  g.pictureH = place.h;
  return g;
}

// What the voice says of a new tree: the focus when it moves (name, role,
// value), a field's typing as it is typed, and in text mode without a focus
// the lines the screen shows (INSTALL's manual).
void DesktopAccess::SpeakChanges(uint64_t now, const atspi::Tree& before) {
  std::string key = FocusKey();
  if (key.empty() || !tree_.Find(key)) key = tree_.focus;
  const atspi::Item* item = tree_.Find(key);
  const atspi::Item* old = before.Find(key);
  if (item) {
    if (!old || key != lastSpokenKey_) {
      speech_->Say({atspi::Spoken(*item), false, false}, now);
    } else if (item->kind == atspi::Kind::kTextField && item->editing && old->text != item->text) {
      SpeakTyping(now, old->text, item->text);
    } else if (atspi::Spoken(*item) != atspi::Spoken(*old)) {
      speech_->Say({atspi::Spoken(*item), false, false}, now);
    }
    lastSpokenKey_ = key;
    return;
  }
  lastSpokenKey_.clear();
  if (tree_.text) {
    const atspi::Item* rows = tree_.Find("rows");
    const atspi::Item* oldRows = before.Find("rows");
    if (rows && (!oldRows || oldRows->text != rows->text)) {
      std::string page = NewLines(oldRows ? oldRows->text : std::string(), rows->text);
      if (!page.empty()) speech_->Say({page, false, false}, now);
    }
  }
}

// Typing as a screen reader echoes it: each character that came, or went;
// a text changed otherwise, whole.
void DesktopAccess::SpeakTyping(uint64_t now, const std::string& before, const std::string& after) {
  std::vector<std::string> a = Characters(before), b = Characters(after);
  size_t head = 0;
  while (head < a.size() && head < b.size() && a[head] == b[head]) ++head;
  size_t tail = 0;
  while (tail < a.size() - head && tail < b.size() - head &&
         a[a.size() - 1 - tail] == b[b.size() - 1 - tail])
    ++tail;
  size_t gone = a.size() - head - tail, came = b.size() - head - tail;
  if (gone > 0 && came > 0) {
    speech_->Say({after.empty() ? "leer" : after, false, false}, now);
    return;
  }
  const std::vector<std::string>& from = came > 0 ? b : a;
  for (size_t i = head; i < head + std::max(gone, came); ++i)
    speech_->Say({from[i], false, true}, now);
}

bool DesktopAccess::KeyDown(const SDL_KeyboardEvent& e) {
  SDL_Keymod mod = static_cast<SDL_Keymod>(e.keysym.mod);
  bool chord = (mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) != 0;
  SDL_Scancode sc = e.keysym.scancode;
  uint64_t now = pc::CurrentHost().Millis();
  if (sc == SDL_SCANCODE_F1 && !chord) {
    if (!e.repeat) Help(now);
    return true;
  }
  if (sc == SDL_SCANCODE_TAB && !chord) {
    if (!framed_) {
      // The first Tab: the navigator takes up the screen as it is now.
      framed_ = true;
      std::vector<atspi::Announcement> none;
      changes_ = kNoTime;
      TakeMeaning(now, none);
    }
    bool moved = (mod & KMOD_SHIFT) ? navigator_.Previous() : navigator_.Next();
    framed_ = true;
    if (moved) FocusMoved(now);
    return true;
  }
  bool enter = sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER;
  if ((enter || sc == SDL_SCANCODE_SPACE) && !chord && framed_ && navigator_.Focused()) {
    Activation a = navigator_.Activate();
    if (a.kind == Activation::kNothing || a.kind == Activation::kType) return false;
    if (!e.repeat) Carry(a);
    return true;
  }
  return false;
}

void DesktopAccess::FocusMoved(uint64_t now) {
  if (!Voiced()) return;
  const Control* c = navigator_.Focused();
  if (!c) return;
  lastSpokenKey_ = Key(c->id);
  if (const atspi::Item* item = tree_.Find(lastSpokenKey_))
    speech_->Say({atspi::Spoken(*item), false, false}, now);
  else
    speech_->Say({c->name, false, false}, now);
}

void DesktopAccess::Clicked(int x, int y) { navigator_.FocusAt(x, y); }

void DesktopAccess::Carry(const Activation& a) {
  if (a.kind == Activation::kClick) {
    click_ = std::make_pair(a.x, a.y);
  } else if (a.kind == Activation::kKeys) {
    for (const std::string& name : a.keys) {
      const HostKey* k = KeyByShortName(name);
      if (!k && name.size() == 1) keys_.push_back(LetterKey(name[0]));
      if (k) keys_.push_back(k->pc);
    }
  }
}

void DesktopAccess::Help(uint64_t now) {
  if (tell_) tell_(kHelp);
  if (Voiced()) speech_->Say({kHelp, false, false}, now);
  held_.push_back({kHelp, false});
}

uint64_t DesktopAccess::NextDeadline(uint64_t now) const {
  uint64_t next = due_;
  if (speech_) next = std::min(next, speech_->NextDeadline(now));
  if (click_ || !keys_.empty()) next = std::min(next, now + 1);
  return next;
}

bool DesktopAccess::FrameRect(Rect& r) const {
  const Control* c = framed_ ? navigator_.Focused() : nullptr;
  if (!c) return false;
  MeaningRect m = c->rect;
  if (pc::vga::Mode() != pc::kGraphicsMode) {
    r = {(m.x1 - 1) * 9, (m.y1 - 1) * 16, (m.x2 - m.x1 + 1) * 9, (m.y2 - m.y1 + 1) * 16};
  } else {
    r = {m.x1, m.y1, m.x2 - m.x1 + 1, m.y2 - m.y1 + 1};
  }
  return true;
}

const pc::vga::Frame& DesktopAccess::Overlay(const pc::vga::Frame& picture,
                                             std::vector<Rect>& rects, bool& all) {
  Rect inner{};
  bool show = FrameRect(inner);
  if (!show && !frameShown_) return picture;
  constexpr int d = kFrameOut + 2;
  Rect outer{inner.x - d, inner.y - d, inner.w + 2 * d, inner.h + 2 * d};
  outer = Clip(outer, picture.width, picture.height);
  bool sized = overlaid_.width == picture.width && overlaid_.height == picture.height;
  if (!sized) {
    overlaid_ = picture;
    all = true;
  } else if (all) {
    overlaid_.pixels = picture.pixels;
  } else {
    for (const Rect& r : rects) Copy(picture, overlaid_, Clip(r, picture.width, picture.height));
    if (frameShown_ && !(show && shownFrame_ == outer)) {
      Copy(picture, overlaid_, shownFrame_);
      rects.push_back(shownFrame_);
    }
  }
  if (show) {
    if (!all) {
      Copy(picture, overlaid_, outer);
      rects.push_back(outer);
    }
    DrawFrame(overlaid_, inner);
  }
  frameShown_ = show;
  shownFrame_ = outer;
  return overlaid_;
}

}  // namespace host
