// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/semantics.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "platform/cp437.h"
#include "platform/host.h"
#include "platform/json.h"
#include "platform/machine.h"
#include "platform/memory.h"
#include "platform/semantics_state.h"
#include "platform/vga.h"

namespace pc::semantics {
namespace {

using json::Json;

// Announcements kept for a host that has not asked for them yet.
constexpr size_t kPendingLimit = 256;

State& S() { return CurrentMachine().semantics; }

Rect Normal(Rect r) {
  if (r.x1 > r.x2) std::swap(r.x1, r.x2);
  if (r.y1 > r.y2) std::swap(r.y1, r.y2);
  return r;
}

bool Same(const Rect& a, const Rect& b) {
  return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
}
bool Overlap(const Rect& a, const Rect& b) {
  return a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2;
}
bool Inside(const Rect& a, const Rect& b) {
  return a.x1 >= b.x1 && a.x2 <= b.x2 && a.y1 >= b.y1 && a.y2 <= b.y2;
}
bool StrictlyInside(const Rect& a, const Rect& b) { return Inside(a, b) && !Same(a, b); }

// Takes away the nodes a paint of `r` touches; true when there was one.
// Meanwhile narrows `box`, which holds r, to where no paint would touch the
// nodes that stay: inside a node that holds r, off the side of one that lies
// apart from it (and so from its contents, which lie inside it). `boxed`
// turns false when r lies against the inner edge of a node that holds it.
bool Prune(std::vector<Node>& nodes, const Rect& r, Rect& box, bool& boxed) {
  State& s = S();
  bool pruned = false;
  std::erase_if(nodes, [&](Node& n) {
    const Rect& b = n.rect;
    if (!Overlap(b, r)) {
      if (b.x2 < r.x1)
        box.x1 = std::max(box.x1, b.x2 + 1);
      else if (b.x1 > r.x2)
        box.x2 = std::min(box.x2, b.x1 - 1);
      else if (b.y2 < r.y1)
        box.y1 = std::max(box.y1, b.y2 + 1);
      else
        box.y2 = std::min(box.y2, b.y1 - 1);
      return false;
    }
    if (StrictlyInside(r, b)) {
      const Rect in{b.x1 + 1, b.y1 + 1, b.x2 - 1, b.y2 - 1};
      if (Inside(r, in))
        box = {std::max(box.x1, in.x1), std::max(box.y1, in.y1), std::min(box.x2, in.x2),
               std::min(box.y2, in.y2)};
      else
        boxed = false;
      pruned = Prune(n.children, r, box, boxed) || pruned;
      return false;
    }
    if (n.role == Role::kStatus) s.paintedStatus = {n.rect, n.value, s.paints, n.id};
    pruned = true;
    return true;
  });
  if (pruned) ++s.version;
  return pruned;
}

// Only dialogs hold described nodes; a list's or a table's rows come with it.
Node* FindSame(std::vector<Node>& nodes, Role role, const Rect& r) {
  for (Node& n : nodes) {
    if (n.role == role && Same(n.rect, r)) return &n;
    if (n.role != Role::kDialog) continue;
    if (Node* inner = FindSame(n.children, role, r)) return inner;
  }
  return nullptr;
}

// The newest node of `role` whose rectangle holds `r`.
Node* FindHolding(std::vector<Node>& nodes, Role role, const Rect& r) {
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
    if (Node* inner = FindHolding(it->children, role, r)) return inner;
    if (it->role == role && Inside(r, it->rect)) return &*it;
  }
  return nullptr;
}

void NumberChildren(Node& n, const Node* old) {
  State& s = S();
  for (size_t i = 0; i < n.children.size(); ++i) {
    const Node* was = old && i < old->children.size() ? &old->children[i] : nullptr;
    n.children[i].id = was ? was->id : s.nextId++;
    NumberChildren(n.children[i], was);
  }
}

// Puts `n` into the tree: in place of a node of the same role and rectangle
// (keeping its number, and a dialog its contents), else into the newest
// dialog that holds it, else onto the screen. Returns the node and whether it
// is new.
std::pair<Node*, bool> Insert(Node n) {
  State& s = S();
  ++s.version;
  n.rect = Normal(n.rect);
  if (Node* old = FindSame(s.nodes, n.role, n.rect)) {
    if (n.role == Role::kDialog) {
      old->name = std::move(n.name);
      old->question = std::move(n.question);
    } else {
      n.id = old->id;
      NumberChildren(n, old);
      *old = std::move(n);
    }
    return {old, false};
  }
  n.id = s.nextId++;
  NumberChildren(n, nullptr);
  if (n.role != Role::kDialog) {
    for (auto it = s.nodes.rbegin(); it != s.nodes.rend(); ++it) {
      if (it->role == Role::kDialog && Inside(n.rect, it->rect)) {
        it->children.push_back(std::move(n));
        return {&it->children.back(), true};
      }
    }
  }
  s.nodes.push_back(std::move(n));
  return {&s.nodes.back(), true};
}

Node Make(Role role, Rect r, std::string_view name, std::string_view value = {}) {
  Node n;
  n.role = role;
  n.rect = r;
  n.name = name;
  n.value = value;
  return n;
}

void Announce(const char* kind, bool assertive, std::string_view cp437) {
  State& s = S();
  Announcement a{CurrentHost().Millis(), kind, assertive ? "assertive" : "polite",
                 Utf8FromCp437(cp437)};
  if (s.announce) s.announce(AnnouncementJson(a));
  s.pending.push_back(std::move(a));
  if (s.pending.size() > kPendingLimit) s.pending.pop_front();
}

// Puts the nodes of a saved region that lay in `r` back, each where it stood
// among the nodes that are still there.
void Bring(const std::vector<Node>& was, std::vector<Node>& now, const Rect& r) {
  std::unordered_map<uint32_t, size_t> order;
  for (size_t i = 0; i < was.size(); ++i) order[was[i].id] = i;
  for (size_t i = 0; i < was.size(); ++i) {
    const Node& n = was[i];
    if (!Overlap(n.rect, r)) continue;
    auto here = std::find_if(now.begin(), now.end(), [&](const Node& m) { return m.id == n.id; });
    if (StrictlyInside(r, n.rect)) {
      if (here != now.end()) Bring(n.children, here->children, r);
      continue;
    }
    if (here != now.end() || FindSame(now, n.role, n.rect)) continue;
    auto at = std::find_if(now.begin(), now.end(), [&](const Node& m) {
      auto o = order.find(m.id);
      return o != order.end() && o->second > i;
    });
    now.insert(at, n);
  }
}

const char* RoleName(Role role) {
  switch (role) {
    case Role::kDialog:
      return "dialog";
    case Role::kButton:
      return "button";
    case Role::kTextbox:
      return "textbox";
    case Role::kList:
      return "list";
    case Role::kOption:
      return "option";
    case Role::kValue:
      return "value";
    case Role::kText:
      return "text";
    case Role::kTable:
      return "table";
    case Role::kRow:
      return "row";
    case Role::kStatus:
      return "status";
  }
  return "text";
}

// A text of the screen in UTF-8; a line end stays a line end.
std::string Utf8(std::string_view cp437) {
  std::string out;
  for (size_t at = 0; at <= cp437.size();) {
    size_t end = std::min(cp437.find('\n', at), cp437.size());
    out += Utf8FromCp437(cp437.substr(at, end - at));
    if (end < cp437.size()) out += '\n';
    at = end + 1;
  }
  return out;
}

Json Texts(const std::vector<std::string>& texts) {
  Json out = Json::array();
  for (const std::string& t : texts) out.push_back(Utf8FromCp437(t));
  return out;
}

Json NodeJson(const Node& n) {
  Json j{{"id", n.id},
         {"role", RoleName(n.role)},
         {"name", Utf8FromCp437(n.name)},
         {"value", Utf8(n.value)},
         {"rect", {n.rect.x1, n.rect.y1, n.rect.x2, n.rect.y2}}};
  if (!n.action.empty()) j["action"] = Utf8FromCp437(n.action);
  if (!n.question.empty()) j["question"] = Utf8FromCp437(n.question);
  if (n.role == Role::kTextbox) {
    j["editing"] = n.editing;
    if (n.editing) {
      j["cursor"] = n.cursor;
      j["insert"] = n.insert;
    }
  }
  if (n.role == Role::kOption) j["selected"] = n.selected;
  if (n.role == Role::kTable) j["columns"] = Texts(n.columns);
  if (n.role == Role::kRow) j["cells"] = Texts(n.cells);
  Json children = Json::array();
  for (const Node& c : n.children) children.push_back(NodeJson(c));
  j["children"] = std::move(children);
  return j;
}

const Node* FindEditing(const std::vector<Node>& nodes) {
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
    if (it->role == Role::kTextbox && it->editing) return &*it;
    if (const Node* inner = FindEditing(it->children)) return inner;
  }
  return nullptr;
}

const Node* SelectedOption(const std::vector<Node>& nodes) {
  for (const Node& n : nodes)
    if (n.role == Role::kList)
      for (const Node& o : n.children)
        if (o.selected) return &o;
  return nullptr;
}

// Where the program's focus is: the field being edited, else the selected row
// of a list in the newest dialog (or on the screen), else that dialog.
Json Focus(const std::vector<Node>& nodes) {
  if (const Node* f = FindEditing(nodes)) return f->id;
  const Node* dialog = nullptr;
  for (auto it = nodes.rbegin(); it != nodes.rend() && !dialog; ++it)
    if (it->role == Role::kDialog) dialog = &*it;
  if (dialog) {
    if (const Node* o = SelectedOption(dialog->children)) return o->id;
    return dialog->id;
  }
  if (const Node* o = SelectedOption(nodes)) return o->id;
  return nullptr;
}

// The text screen read as it stands.
struct TextScreen {
  static constexpr int kColumns = 80, kRows = 25;
  uint8_t Char(int col, int row) const { return Cell(col, row, 0); }
  uint8_t Attr(int col, int row) const { return Cell(col, row, 1); }
  int Back(int col, int row) const { return (Attr(col, row) >> 4) & 7; }
  std::string Text(int row, int col1, int col2) const {
    std::string t;
    for (int c = col1; c <= col2; ++c) t.push_back(static_cast<char>(Char(c, row)));
    while (!t.empty() && (t.back() == ' ' || t.back() == 0)) t.pop_back();
    return t;
  }
  // Whether columns col1..col2 of `row` have another background than
  // everything around them, which has one background: an island such as a
  // menu bar or a field in a box.
  bool Island(int row, int col1, int col2) const {
    if (col1 <= 1 || col2 >= kColumns || row <= 1 || row >= kRows) return false;
    int around = Back(col1 - 1, row);
    if (Back(col2 + 1, row) != around || Back(col1, row) == around) return false;
    for (int c = col1 - 1; c <= col2 + 1; ++c)
      if (Back(c, row - 1) != around || Back(c, row + 1) != around) return false;
    return true;
  }
  uint8_t Cell(int col, int row, int which) const {
    return Peek(kTextSegment, static_cast<uint16_t>(((row - 1) * kColumns + col - 1) * 2 + which));
  }
};

Json Span(int row, int col1, int col2, const char* key, std::string text) {
  text.erase(0, text.find_first_not_of(' ') == std::string::npos ? text.size()
                                                                 : text.find_first_not_of(' '));
  return Json{{"row", row}, {"col1", col1}, {"col2", col2}, {key, Utf8FromCp437(text)}};
}

void DescribeTextScreen(Json& root) {
  const TextScreen t;
  int curCol = Peek(kBiosDataSegment, kCursorPosition) + 1;
  int curRow = Peek(kBiosDataSegment, kCursorPosition + 1) + 1;
  bool visible = vga::CursorShown() && curCol >= 1 && curCol <= TextScreen::kColumns &&
                 curRow >= 1 && curRow <= TextScreen::kRows;
  Json rows = Json::array();
  for (int r = 1; r <= TextScreen::kRows; ++r)
    rows.push_back(Utf8FromCp437(t.Text(r, 1, TextScreen::kColumns)));
  Json highlight = nullptr, field = nullptr;
  for (int r = 2; r < TextScreen::kRows && highlight.is_null(); ++r) {
    for (int a = 2; a < TextScreen::kColumns && highlight.is_null();) {
      int b = a;
      while (b + 1 < TextScreen::kColumns && t.Back(b + 1, r) == t.Back(a, r)) ++b;
      bool holdsCursor = visible && r == curRow && curCol >= a && curCol <= b + 1;
      if (!holdsCursor && b > a && t.Island(r, a, b) && !t.Text(r, a, b).empty())
        highlight = Span(r, a, b, "text", t.Text(r, a, b));
      a = b + 1;
    }
  }
  if (visible) {
    // The field under the cursor: the cells of its attribute around it.
    int col = curCol;
    uint8_t attr = t.Attr(col, curRow);
    int a = col, b = col;
    while (a > 1 && t.Attr(a - 1, curRow) == attr) --a;
    while (b < TextScreen::kColumns && t.Attr(b + 1, curRow) == attr) ++b;
    field = Span(curRow, a, b, "value", t.Text(curRow, a, b));
  }
  root["cursor"] = Json{{"col", curCol}, {"row", curRow}, {"visible", visible}};
  root["rows"] = std::move(rows);
  root["highlight"] = std::move(highlight);
  root["field"] = std::move(field);
}

}  // namespace

void Screen(std::string_view name) {
  if (S().screenName != name) ++S().edits;
  S().screenName = name;
}

void Dialog(Rect r, std::string_view title) {
  auto [node, fresh] = Insert(Make(Role::kDialog, r, title));
  if (fresh) Announce("dialog", false, title);
}

void Question(Rect r, std::string_view question) {
  Node n = Make(Role::kDialog, r, question);
  n.question = question;
  auto [node, fresh] = Insert(std::move(n));
  if (fresh) Announce("question", true, question);
}

void Button(Rect r, std::string_view name, std::string_view action) {
  Node n = Make(Role::kButton, r, name);
  n.action = action;
  Insert(std::move(n));
}

void Field(Rect r, std::string_view name, std::string_view value) {
  Insert(Make(Role::kTextbox, r, name, value));
}

void Edit(Rect r, std::string_view value, int cursor, bool insert) {
  r = Normal(r);
  Node* f = FindHolding(S().nodes, Role::kTextbox, r);
  if (!f) f = Insert(Make(Role::kTextbox, r, {})).first;
  ++S().edits;
  f->value = value;
  f->editing = true;
  f->cursor = cursor;
  f->insert = insert;
}

void EditEnd(Rect r, std::string_view value) {
  if (Node* f = FindHolding(S().nodes, Role::kTextbox, Normal(r))) {
    ++S().edits;
    f->value = value;
    f->editing = false;
    f->cursor = -1;
    f->insert = false;
  }
}

void List(Rect r, std::string_view name, std::vector<ListRow> rows, int selected) {
  Node n = Make(Role::kList, r, name);
  n.children.reserve(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    Node o;
    o.role = Role::kOption;
    o.rect = Normal(rows[i].rect);
    o.selected = static_cast<int>(i) == selected;
    if (o.selected) n.value = rows[i].name;
    o.name = std::move(rows[i].name);
    n.children.push_back(std::move(o));
  }
  Insert(std::move(n));
}

void Value(Rect r, std::string_view name, std::string_view value) {
  Insert(Make(Role::kValue, r, name, value));
}

void Text(Rect r, std::string_view name, std::string_view text) {
  Insert(Make(Role::kText, r, name, text));
}

void Table(Rect r, std::string_view name, std::vector<std::string> columns,
           std::vector<TableRow> rows) {
  Node n = Make(Role::kTable, r, name);
  n.columns = std::move(columns);
  n.children.reserve(rows.size());
  for (TableRow& row : rows) {
    Node c;
    c.role = Role::kRow;
    c.rect = Normal(row.rect);
    if (!row.cells.empty()) c.name = row.cells.front();
    c.cells = std::move(row.cells);
    n.children.push_back(std::move(c));
  }
  Insert(std::move(n));
}

void Status(Rect r, std::string_view text, bool error) {
  State& s = S();
  r = Normal(r);
  std::string before;
  uint32_t redrawn = 0;
  if (Node* old = FindSame(s.nodes, Role::kStatus, r)) {
    before = old->value;
  } else if (s.paintedStatus.paint == s.paints && Same(s.paintedStatus.rect, r)) {
    before = s.paintedStatus.text;
    redrawn = s.paintedStatus.id;
  }
  auto [node, fresh] = Insert(Make(Role::kStatus, r, {}, text));
  if (fresh && redrawn) node->id = redrawn;
  if (!text.empty() && text != before) Announce(error ? "error" : "status", error, text);
}

void Result(std::string_view text) { Announce("result", false, text); }

void SaveRegion(Rect r, unsigned storeOffset, unsigned storeBytes) {
  State& s = S();
  // A store that overlaps an earlier one writes over its pixels.
  std::erase_if(s.saved, [&](const SavedRegion& old) {
    return old.storeOffset < storeOffset + storeBytes &&
           storeOffset < old.storeOffset + old.storeBytes;
  });
  s.saved.push_back({Normal(r), storeOffset, storeBytes, s.nodes});
}

void RestoreRegion(Rect r, unsigned storeOffset, unsigned storeBytes) {
  r = Normal(r);
  Painted(r);
  State& s = S();
  ++s.version;
  for (auto it = s.saved.rbegin(); it != s.saved.rend(); ++it) {
    if (it->storeOffset != storeOffset || it->storeBytes != storeBytes) continue;
    Bring(it->nodes, s.nodes, r);
    return;
  }
}

void Painted(Rect r) {
  State& s = S();
  ++s.paints;
  if (s.nodes.empty()) return;
  r = Normal(r);
  if (s.untouched.version == s.version && Inside(r, s.untouched.box)) return;
  Rect box{-32768, -32768, 32767, 32767};
  bool boxed = true;
  if (Prune(s.nodes, r, box, boxed) || !boxed) return;
  s.untouched.box = box;
  s.untouched.version = s.version;
}

void PaintedText(Rect r) {
  if (vga::Mode() != 0x12) Painted(r);
}

void ModeSet() {
  State& s = S();
  s.nodes.clear();
  s.saved.clear();
  ++s.version;
  s.paintedStatus = {};
}

}  // namespace pc::semantics

namespace pc {

std::string SemanticsJson() {
  using json::Json;
  const semantics::State& s = CurrentMachine().semantics;
  bool graphics = vga::Mode() == 0x12;
  Json root{{"role", "screen"},
            {"name", Utf8FromCp437(s.screenName)},
            {"mode", graphics ? "graphics" : "text"},
            {"rect", graphics ? Json::array({0, 0, vga::kWidth - 1, vga::kHeight - 1})
                              : Json::array({1, 1, 80, 25})},
            {"focus", semantics::Focus(s.nodes)}};
  if (!graphics) semantics::DescribeTextScreen(root);
  Json children = Json::array();
  for (const semantics::Node& n : s.nodes) children.push_back(semantics::NodeJson(n));
  root["children"] = std::move(children);
  // A member on each line; the rows and the nodes one on a line of their own.
  std::string out = "{";
  const char* between = "";
  for (const auto& [key, value] : root.items()) {
    out += between + json::Line(key) + ": ";
    between = ",\n ";
    if (key != "children" && key != "rows") {
      out += json::Line(value);
      continue;
    }
    out += "[";
    const char* next = "\n  ";
    for (const Json& element : value) {
      out += next + json::Line(element);
      next = ",\n  ";
    }
    out += "]";
  }
  return out + "}\n";
}

uint64_t SemanticsChangeCount() {
  const semantics::State& s = CurrentMachine().semantics;
  return s.version + s.edits;
}

std::vector<semantics::Announcement> TakeAnnouncements() {
  auto& pending = CurrentMachine().semantics.pending;
  std::vector<semantics::Announcement> out(pending.begin(), pending.end());
  pending.clear();
  return out;
}

std::string AnnouncementJson(const semantics::Announcement& a) {
  return json::Line(
      json::Json{{"t", a.millis}, {"kind", a.kind}, {"live", a.live}, {"text", a.text}});
}

}  // namespace pc
