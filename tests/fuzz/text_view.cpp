// SPDX-License-Identifier: GPL-2.0-or-later
// The text view and the navigator over any meaning: a tree built from the
// bytes (roles, rectangles, texts of any bytes, deep nesting), drawn at any
// size and worked with Tab, clicks and Enter, without a crash; every cell
// within the grid, the cursor on it, every place inside it.
#include "host/terminal/text_view.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "host/meaning.h"
#include "host/navigator.h"

namespace {

struct Bytes {
  const uint8_t* data;
  size_t size, at = 0;
  uint8_t Next() { return at < size ? data[at++] : 0; }
  bool Empty() const { return at >= size; }
  std::string Text() {
    std::string s;
    for (size_t n = Next() % 24; n > 0 && !Empty(); --n) s.push_back(static_cast<char>(Next()));
    return s;
  }
  int Coord() { return static_cast<int>(Next()) * 3 - 60; }
};

host::MeaningNode Node(Bytes& b, int depth) {
  host::MeaningNode n;
  n.id = b.Next() % 40;  // ids may repeat: the navigator must cope
  n.role = static_cast<host::MeaningRole>(b.Next() % 10);
  n.name = b.Text();
  n.value = b.Text();
  n.action = b.Text();
  if (b.Next() % 4 == 0) n.question = n.name;
  n.rect = {b.Coord(), b.Coord(), b.Coord(), b.Coord()};
  n.editing = b.Next() & 1;
  n.selected = b.Next() & 1;
  n.cursor = static_cast<int>(b.Next()) - 10;
  for (int k = b.Next() % 6; k > 0; --k) n.columns.push_back(b.Text());
  for (int k = b.Next() % 6; k > 0; --k) n.cells.push_back(b.Text());
  for (int k = depth < 3 ? b.Next() % 5 : 0; k > 0 && !b.Empty(); --k)
    n.children.push_back(Node(b, depth + 1));
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace t = host::terminal;
  Bytes b{data, size};
  int cols = 1 + b.Next() % 160, rows = 1 + b.Next() % 60;
  host::Meaning m;
  m.name = b.Text();
  m.focus = b.Next() % 40;
  for (int k = b.Next() % 12; k > 0 && !b.Empty(); --k) m.children.push_back(Node(b, 0));
  host::Navigator nav;
  t::ViewWriter writer(b.Next() & 1 ? t::ViewColours::k16 : t::ViewColours::kNone);
  for (int round = 0; round < 4; ++round) {
    nav.Update(m);
    for (int k = b.Next() % 8; k > 0; --k) (b.Next() & 1) ? nav.Next() : nav.Previous();
    nav.FocusAt(b.Coord(), b.Coord());
    host::Activation a = nav.Activate();
    if (a.kind == host::Activation::kKeys && a.keys.empty()) std::abort();
    const host::Control* f = nav.Focused();
    t::TextView v = t::RenderView(m, f ? f->id : 0, {b.Text(), (b.Next() & 1) != 0}, cols, rows);
    if (v.cells.size() != static_cast<size_t>(cols * rows)) std::abort();
    if (v.cursorRow < 0 || v.cursorRow >= rows || v.cursorCol < 0 || v.cursorCol >= cols)
      std::abort();
    for (const t::ViewPlace& p : v.places)
      if (p.row < 0 || p.row >= rows || p.col < 0 || p.width < 0 || p.col + p.width > cols)
        std::abort();
    writer.Render(v);
    for (const std::string& line : t::WrapLines(b.Text(), cols))
      if (line.size() > static_cast<size_t>(4 * cols)) std::abort();
    // The program changes the screen: a node goes.
    if (!m.children.empty()) m.children.erase(m.children.begin() + b.Next() % m.children.size());
  }
  return 0;
}
