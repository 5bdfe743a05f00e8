// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/atspi/model.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace host::atspi {
namespace {

using Json = nlohmann::json;

std::string Str(const Json& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Whether the program described a list of its own on the screen.
bool DescribesList(const Json& node) {
  auto kids = node.find("children");
  if (kids == node.end() || !kids->is_array()) return false;
  for (const Json& c : *kids)
    if (Str(c, "role") == "list" || DescribesList(c)) return true;
  return false;
}

class Reader {
 public:
  explicit Reader(Tree& tree) : tree_(tree) {}

  // Adds `node` under `parent`; returns its index, or nothing for a role
  // the tree does not show.
  void Node(const Json& node, size_t parent) {
    std::string role = Str(node, "role");
    Item item;
    item.key = "n" + std::to_string(node.value("id", 0u));
    item.name = Str(node, "name");
    item.text = Str(node, "value");
    Rect(node, item);
    std::string action = Str(node, "action");
    if (role == "dialog") {
      std::string question = Str(node, "question");
      item.kind = question.empty() ? Kind::kDialog : Kind::kAlert;
      item.description = question;
      item.text.clear();
    } else if (role == "button") {
      item.kind = Kind::kButton;
      if (action != item.name) item.description = action;
    } else if (role == "textbox") {
      item.kind = Kind::kTextField;
      if (item.name.empty()) item.name = "Eingabe";
      item.editing = node.value("editing", false);
      if (item.editing) item.caret = node.value("cursor", 0);
    } else if (role == "list") {
      const Json& rows = node["children"];
      item.kind = rows.empty() ? Kind::kEmptyList : Kind::kList;
      if (rows.empty()) item.text = "leer";
    } else if (role == "option") {
      item.kind = Kind::kListItem;
      item.selected = node.value("selected", false);
    } else if (role == "table") {
      item.kind = Kind::kTable;
      for (const Json& c : node.value("columns", Json::array()))
        item.columns.push_back(c.is_string() ? c.get<std::string>() : std::string());
    } else if (role == "row") {
      item.kind = Kind::kTableRow;
    } else if (role == "status") {
      item.kind = Kind::kStatus;
      item.name = "Meldung";
    } else if (role == "value") {
      item.kind = Kind::kValue;
      if (item.name.empty()) item.name = "Wert";
    } else {
      item.kind = Kind::kLabel;
      if (item.name.empty()) item.name = "Text";
    }
    size_t at = Add(std::move(item), parent);
    Kind kind = tree_.items[at].kind;
    if (kind == Kind::kTable) return Table(node, at);
    std::vector<size_t> kids;
    for (const Json& c : node.value("children", Json::array())) {
      size_t before = tree_.items.size();
      Node(c, at);
      if (tree_.items.size() > before) kids.push_back(before);
    }
    // A list's rows keep their order; a dialog's contents are read in
    // reading order.
    tree_.items[at].children =
        kind == Kind::kList ? kids : ReadingOrder(tree_.items, std::move(kids));
  }

  // The screen's own nodes and, in text mode, its text.
  void Screen(const Json& root) {
    Item screen;
    screen.key = "screen";
    screen.kind = Kind::kScreen;
    screen.name = tree_.name;
    screen.x2 = tree_.width - 1;
    screen.y2 = tree_.height - 1;
    tree_.items.push_back(std::move(screen));
    std::vector<size_t> kids;
    if (tree_.text) kids.push_back(ScreenText(root));
    std::vector<size_t> nodes;
    for (const Json& c : root.value("children", Json::array())) {
      size_t before = tree_.items.size();
      Node(c, 0);
      if (tree_.items.size() > before) nodes.push_back(before);
    }
    for (size_t n : ReadingOrder(tree_.items, nodes)) kids.push_back(n);
    tree_.items[0].children = std::move(kids);
  }

 private:
  size_t Add(Item item, size_t parent) {
    item.parent = parent;
    tree_.items.push_back(std::move(item));
    return tree_.items.size() - 1;
  }

  // Cells of the text screen become the pixels of its 9 x 16 cells.
  void Rect(const Json& node, Item& item) {
    const Json& r = node.contains("rect") ? node["rect"] : Json::array();
    if (!r.is_array() || r.size() != 4) return;
    int a = r[0].get<int>(), b = r[1].get<int>(), c = r[2].get<int>(), d = r[3].get<int>();
    if (tree_.text) {
      item.x1 = (a - 1) * 9;
      item.y1 = (b - 1) * 16;
      item.x2 = c * 9 - 1;
      item.y2 = d * 16 - 1;
    } else {
      item.x1 = a;
      item.y1 = b;
      item.x2 = c;
      item.y2 = d;
    }
  }

  // The header row first, then the rows; each row's cells.
  void Table(const Json& node, size_t table) {
    std::vector<size_t> kids;
    const Item copy = tree_.items[table];
    if (!copy.columns.empty()) {
      Item header;
      header.key = copy.key + "/h";
      header.kind = Kind::kTableRow;
      header.name = "Spalten";
      header.x1 = copy.x1;
      header.y1 = copy.y1;
      header.x2 = copy.x2;
      header.y2 = copy.y1;
      size_t h = Add(std::move(header), table);
      std::vector<size_t> cells;
      for (size_t c = 0; c < copy.columns.size(); ++c) {
        Item cell;
        cell.key = copy.key + "/h" + std::to_string(c);
        cell.kind = Kind::kTableCell;
        cell.name = copy.columns[c];
        cell.text = copy.columns[c];
        cell.column = static_cast<int>(c);
        cell.x1 = copy.x1;
        cell.y1 = copy.y1;
        cell.x2 = copy.x2;
        cell.y2 = copy.y1;
        cells.push_back(Add(std::move(cell), h));
      }
      tree_.items[h].children = std::move(cells);
      kids.push_back(h);
    }
    int rowNumber = 0;
    for (const Json& r : node.value("children", Json::array())) {
      Item row;
      row.key = "n" + std::to_string(r.value("id", 0u));
      row.kind = Kind::kTableRow;
      row.name = Str(r, "name");
      row.row = rowNumber;
      Rect(r, row);
      Item frame = row;
      size_t at = Add(std::move(row), table);
      std::vector<size_t> cells;
      int column = 0;
      for (const Json& c : r.value("cells", Json::array())) {
        Item cell;
        cell.key = frame.key + "/" + std::to_string(column);
        cell.kind = Kind::kTableCell;
        cell.text = c.is_string() ? c.get<std::string>() : std::string();
        cell.name = cell.text;
        cell.row = rowNumber;
        cell.column = column++;
        cell.x1 = frame.x1;
        cell.y1 = frame.y1;
        cell.x2 = frame.x2;
        cell.y2 = frame.y2;
        cells.push_back(Add(std::move(cell), at));
      }
      tree_.items[at].children = std::move(cells);
      kids.push_back(at);
      ++rowNumber;
    }
    tree_.items[table].children = std::move(kids);
  }

  // The text screen as one text, and the highlighted entry and the field
  // under the cursor when the programs describe none.
  size_t ScreenText(const Json& root) {
    Item text;
    text.key = "rows";
    text.kind = Kind::kScreenText;
    text.name = "Bildschirmtext";
    text.x2 = tree_.width - 1;
    text.y2 = tree_.height - 1;
    std::string all;
    for (const Json& r : root.value("rows", Json::array())) {
      std::string row = r.is_string() ? r.get<std::string>() : std::string();
      while (!row.empty() && row.back() == ' ') row.pop_back();
      all += row + "\n";
    }
    while (!all.empty() && all.back() == '\n') all.pop_back();
    text.text = std::move(all);
    size_t at = Add(std::move(text), 0);
    std::vector<size_t> kids;
    // The highlighted entry, unless the program describes its menu itself.
    auto span = root.find("highlight");
    if (span != root.end() && span->is_object() && !DescribesList(root)) {
      Item h;
      h.key = "highlight";
      h.kind = Kind::kHighlight;
      h.name = Str(*span, "text");
      h.text = h.name;
      h.selected = true;
      int row = span->value("row", 1);
      h.x1 = (span->value("col1", 1) - 1) * 9;
      h.x2 = span->value("col2", 1) * 9 - 1;
      h.y1 = (row - 1) * 16;
      h.y2 = row * 16 - 1;
      kids.push_back(Add(std::move(h), at));
    }
    tree_.items[at].children = std::move(kids);
    return at;
  }

  Tree& tree_;
};

bool Editing(const Tree& t) {
  return std::any_of(t.items.begin(), t.items.end(),
                     [](const Item& i) { return i.kind == Kind::kTextField && i.editing; });
}

}  // namespace

const Item* Tree::Find(const std::string& key) const {
  for (const Item& i : items)
    if (i.key == key) return &i;
  return nullptr;
}

std::vector<size_t> ReadingOrder(const std::vector<Item>& items, std::vector<size_t> which) {
  std::stable_sort(which.begin(), which.end(), [&](size_t a, size_t b) {
    const Item &p = items[a], &q = items[b];
    return p.y1 != q.y1 ? p.y1 < q.y1 : p.x1 < q.x1;
  });
  std::vector<size_t> out;
  for (size_t i = 0; i < which.size();) {
    const Item& first = items[which[i]];
    size_t j = i + 1;
    while (j < which.size() && (items[which[j]].y1 + items[which[j]].y2) / 2 <= first.y2) ++j;
    std::vector<size_t> line(which.begin() + static_cast<std::ptrdiff_t>(i),
                             which.begin() + static_cast<std::ptrdiff_t>(j));
    std::stable_sort(line.begin(), line.end(),
                     [&](size_t a, size_t b) { return items[a].x1 < items[b].x1; });
    out.insert(out.end(), line.begin(), line.end());
    i = j;
  }
  return out;
}

namespace {

Tree ReadDocument(const nlohmann::json& root);

Tree EmptyScreen() {
  Tree tree;
  Item screen;
  screen.key = "screen";
  screen.kind = Kind::kScreen;
  tree.items.push_back(std::move(screen));
  return tree;
}

}  // namespace

Tree ReadTree(const std::string& json) {
  Json root = Json::parse(json, nullptr, false);
  if (!root.is_object()) return EmptyScreen();
  // A member of another type than the PC writes: nothing of it is read.
  try {
    return ReadDocument(root);
  } catch (const nlohmann::json::exception&) {
    return EmptyScreen();
  }
}

namespace {

Tree ReadDocument(const nlohmann::json& root) {
  Tree tree;
  tree.name = Str(root, "name");
  tree.text = Str(root, "mode") == "text";
  if (tree.text) {
    tree.width = 720;
    tree.height = 400;
  }
  Reader(tree).Screen(root);
  const Json& focus = root["focus"];
  if (focus.is_number()) tree.focus = "n" + std::to_string(focus.get<unsigned>());
  if (tree.text && tree.focus.empty() && tree.Find("highlight") && !Editing(tree))
    tree.focus = "highlight";
  return tree;
}

}  // namespace

std::string Spoken(const Item& item) {
  std::string role;
  switch (item.kind) {
    case Kind::kButton:
      role = "Schalter";
      break;
    case Kind::kListItem:
      role = item.selected ? "gewählt" : "";
      break;
    case Kind::kTextField:
      role = "Eingabefeld";
      break;
    case Kind::kDialog:
      role = "Fenster";
      break;
    case Kind::kAlert:
      role = "Frage";
      break;
    case Kind::kList:
    case Kind::kEmptyList:
      role = "Liste";
      break;
    case Kind::kTable:
      role = "Tabelle";
      break;
    default:
      break;
  }
  std::string out = item.name;
  auto add = [&out](const std::string& part) {
    if (part.empty()) return;
    if (!out.empty()) out += ", ";
    out += part;
  };
  add(role);
  if (item.kind == Kind::kAlert) add(item.description);
  if (item.kind == Kind::kTextField || item.kind == Kind::kValue || item.kind == Kind::kLabel)
    add(item.text);
  return out;
}

}  // namespace host::atspi
