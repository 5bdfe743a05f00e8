// SPDX-License-Identifier: GPL-2.0-or-later
#include "zechomat/lexicon/meaning.h"

#include <string>
#include <utility>

#include "platform/cp437.h"
#include "platform/semantics.h"
#include "toolkit/controls.h"

namespace sem = pc::semantics;

namespace {

std::string Trimmed(std::string_view text) {
  size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string() : std::string(text.substr(0, end + 1));
}

// The link on row `row` of the page: its text, clicked anywhere on its row
// of the text area.
Control LinkControl(int row, std::string name) {
  const int top = kLinkArea.y1 + 16 * row;
  return {{40, top, 575, top + 15},
          {kLinkArea.x1, top, kLinkArea.x2, top + 15},
          crButton,
          std::move(name),
          "Verweis folgen"};
}

}  // namespace

void DescribeLexiconPage(const LexiconNode* node) {
  std::string page;
  for (int i = 0; i < 16 && node != nullptr; ++i, node = node->Next) {
    const std::string line = Trimmed(node->line.Text());
    page += (i == 0 ? "" : "\n") + line;
    if (node->line.LinkTarget() != 0)
      DescribeControl(
          LinkControl(i, line.empty() ? line : line.substr(line.find_first_not_of(' '))));
  }
  while (!page.empty() && page.back() == '\n') page.pop_back();
  sem::Text({31, 144, 576, 412}, "Artikel", page);
}
