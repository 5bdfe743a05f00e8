// SPDX-License-Identifier: GPL-2.0-or-later
// The screen's meaning as the machine holds it, and the hooks through which
// the devices tell it that the screen changed.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/semantics.h"

namespace pc::semantics {

enum class Role : uint8_t {
  kDialog,
  kButton,
  kTextbox,
  kList,
  kOption,
  kValue,
  kText,
  kTable,
  kRow,
  kStatus,
};

struct Node {
  uint32_t id = 0;
  Role role = Role::kText;
  Rect rect;
  std::string name, value, action, question;  // CP437
  bool editing = false, insert = false, selected = false;
  int cursor = -1;
  std::vector<std::string> columns, cells;
  std::vector<Node> children;
};

// What was under a saved region, kept with the pixels' store.
struct SavedRegion {
  Rect rect;
  unsigned storeOffset = 0, storeBytes = 0;
  std::vector<Node> nodes;
};

struct Announcement {
  uint64_t millis = 0;
  std::string kind;  // "status", "error", "dialog", "question", "result"
  std::string live;  // "polite" or "assertive"
  std::string text;  // UTF-8
};

struct State {
  std::string screenName;          // CP437
  std::vector<Node> nodes;         // the screen's own, in the order described
  std::vector<SavedRegion> saved;  // newest last
  uint32_t nextId = 1;
  uint64_t paints = 0;   // painting operations so far
  uint64_t version = 0;  // counts the changes of the tree's shape
  uint64_t edits = 0;    // counts the changes of edited fields' texts and cursors
  // A box in which no paint can touch the tree of `version`: the many small
  // bars inside one node (the peak's dots) skip the walk over the tree.
  struct {
    Rect box;
    uint64_t version = ~uint64_t{0};
  } untouched;
  // The status node the last paint took away: a redraw of the same text is
  // no news, and the line drawn anew is the same node to the hosts.
  struct {
    Rect rect;
    std::string text;
    uint64_t paint = 0;
    uint32_t id = 0;
  } paintedStatus;
  std::deque<Announcement> pending;                  // not yet taken by a host
  std::function<void(const std::string&)> announce;  // each as a JSON line; empty: none
};

// The devices' hooks. A solid area was painted (a bar, a cleared text
// window): every node it touches goes, except those it lies strictly inside
// (a node's own contents drawn into it).
void Painted(Rect r);
// The same for text cells; nothing in graphics mode, where the text memory
// is only a copy.
void PaintedText(Rect r);
// A video mode was set: the screen and its meaning start empty.
void ModeSet();

}  // namespace pc::semantics
