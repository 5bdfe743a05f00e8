// SPDX-License-Identifier: GPL-2.0-or-later
// The screen's meaning for the page's accessible layer (web/a11y.js): the
// PC's tree as JSON whenever it changed, and the announcements as they come.
#include "host/web/meaning.h"

#include <emscripten.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/pacing.h"
#include "platform/host.h"
#include "platform/memory.h"
#include "platform/vga.h"

EM_JS(void, web_meaning, (const char* json, int length), {
  if (Module.zmMeaning) Module.zmMeaning.tree(UTF8ToString(json, length));
});
// A tree is due (1) or not any more (0): the page's tests wait for it.
EM_JS(void, web_meaning_due, (int due), {
  if (Module.zmMeaning) Module.zmMeaning.due(due);
});
EM_JS(void, web_announce, (const char* kind, const char* live, const char* text, int length), {
  if (Module.zmMeaning)
    Module.zmMeaning.announce(UTF8ToString(live), UTF8ToString(text, length), UTF8ToString(kind));
});

namespace host::web {
namespace {

constexpr uint64_t kNever = ~uint64_t{0};
// The tree is built at most this often: a pointer sweeping the toolbar has
// the hover help redraw the status line at every move, a screen reader
// needs none of the trees between, and each costs the page a round of
// style, layout and paint. A change after a quiet spell goes at once.
constexpr uint64_t kGapMs = 250;

uint64_t sharedChanges = kNever;  // the PC's change count the page's tree is of
uint64_t sharedScreen = kNever;   // the VGA's, in text mode
std::string sharedJson;
uint64_t builtAt = 0;
uint64_t due = kNever;  // when a held-back tree is to be built
// Announcements wait for the tree they came with, so that the page changes
// its layer once for both: each change costs the browser a round of style,
// layout and paint, and the tree shows what the announcement says.
std::vector<pc::semantics::Announcement> held;

void Announce() {
  for (const pc::semantics::Announcement& a : held)
    web_announce(a.kind.c_str(), a.live.c_str(), a.text.data(), static_cast<int>(a.text.size()));
  held.clear();
}

}  // namespace

void ShareMeaning(uint64_t now) {
  for (pc::semantics::Announcement& a : pc::TakeAnnouncements()) held.push_back(std::move(a));
  // Graphics: only what the programs describe. Text mode: the text screen
  // itself, which any write may change.
  uint64_t changes = pc::SemanticsChangeCount();
  uint64_t screen = pc::vga::Mode() == pc::kGraphicsMode ? 0 : pc::vga::ChangeCount();
  if (changes == sharedChanges && screen == sharedScreen) return Announce();
  if (sharedChanges != kNever && now < builtAt + kGapMs) {
    if (due == kNever) web_meaning_due(1);
    due = builtAt + kGapMs;
    return;
  }
  sharedChanges = changes;
  sharedScreen = screen;
  builtAt = now;
  std::string json = pc::SemanticsJson();
  if (json != sharedJson) {
    sharedJson = std::move(json);
    web_meaning(sharedJson.data(), static_cast<int>(sharedJson.size()));
  }
  Announce();
  if (due != kNever) web_meaning_due(0);
  due = kNever;
}

uint64_t MeaningDue() { return due; }

}  // namespace host::web

// The page's "Blinken aus" and a browser that prefers reduced motion: the
// picture shows blinking characters and the cursor steady.
extern "C" EMSCRIPTEN_KEEPALIVE void web_steady_blink(int steady) {
  host::SetSteadyBlink(steady != 0);
}
