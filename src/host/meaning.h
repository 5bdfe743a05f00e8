// SPDX-License-Identifier: GPL-2.0-or-later
// The screen's meaning as the hosts read it: the PC's tree (the document of
// the `semantics` step) parsed into plain values, texts in UTF-8. The
// navigator and the terminal's text view work on this, never on the PC.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/semantics_state.h"

namespace host {

// The roles are the PC's own: the hosts read the same list the programs describe with.
using MeaningRole = pc::semantics::Role;

// Both corners included: pixels in graphics mode, 1-based cells in text mode.
struct MeaningRect {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  bool operator==(const MeaningRect&) const = default;
};

struct MeaningNode {
  uint32_t id = 0;
  MeaningRole role = MeaningRole::kText;
  std::string name, value, action, question;
  MeaningRect rect;
  bool editing = false, insert = false, selected = false;
  int cursor = -1;  // characters left of the cursor while editing
  std::vector<std::string> columns, cells;
  std::vector<MeaningNode> children;
  bool operator==(const MeaningNode&) const = default;
};

struct Meaning {
  std::string name;   // the program's
  bool text = false;  // the text screen, else graphics
  MeaningRect rect;
  uint32_t focus = 0;             // the node the program's focus is on; 0: none
  std::vector<std::string> rows;  // text mode: the screen's rows
  std::vector<MeaningNode> children;
  bool operator==(const Meaning&) const = default;
};

// The document `json`; false (and `out` empty) when it is none.
bool ParseMeaning(std::string_view json, Meaning& out);

// Nodes in reading order: top to bottom by lines, left to right within a
// line (a node whose middle lies within the height of the line's first).
std::vector<const MeaningNode*> ReadingOrder(const std::vector<MeaningNode>& nodes);
// The same, line by line.
std::vector<std::vector<const MeaningNode*>> ReadingLines(const std::vector<MeaningNode>& nodes);

// The newest dialog of the screen (the one that takes the input); nullptr.
const MeaningNode* NewestDialog(const Meaning& meaning);

}  // namespace host
