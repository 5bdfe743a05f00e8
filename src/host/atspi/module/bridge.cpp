// SPDX-License-Identifier: GPL-2.0-or-later
// The window's AT-SPI bridge, a module of its own that the window host loads
// only where an accessibility bus can be: ATK, GLib and D-Bus cost a
// process without one nothing, not even their pages.
//
// ATK without a toolkit: our own AtkUtil (the root, the global event
// listeners the bridge hooks its signals to), object types for each kind of
// node, and a tree kept on the bridge's thread that follows the snapshots,
// emitting the events a screen reader follows. GLib's default main context
// is the bridge's alone and is iterated by its thread only.
#define ATK_DISABLE_DEPRECATION_WARNINGS
#include "host/atspi/bridge.h"

#include <atk-bridge.h>
#include <atk/atk.h>
#include <gio/gio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <utility>

#include "host/atspi/model.h"

namespace host::atspi {
namespace {

// --- The state the thread and the runtime share --------------------------------

struct Shared {
  std::mutex lock;
  std::optional<Snapshot> pending;
  std::vector<Request> requests;
  std::function<void()> wake;
  std::atomic<bool> connected{false}, screenReader{false};
  std::atomic<bool> settled{false};  // on the bus, or never to be
  std::string application, title;
};

// The bridge's thread's state: ATK is process-wide, and so is this.
struct Desk {
  std::shared_ptr<Shared> shared;
  AtkObject* app = nullptr;                       // the application, atk_get_root()
  Tree tree;                                      // what the objects show
  std::unordered_map<std::string, size_t> index;  // key -> tree.items
  std::unordered_map<std::string, AtkObject*> objects;
  std::unordered_map<AtkObject*, std::string> keys;
  std::string focus;
  Geometry geometry;
  // The newest announcements, oldest first: the frame's last children.
  struct Notice {
    AtkObject* obj = nullptr;
    std::string text;
    bool assertive = false;
  };
  std::deque<Notice> notices;
  GDBusProxy* status = nullptr;  // org.a11y.Status
  bool activated = false;
};
Desk* desk = nullptr;

// Announcements kept as objects: a screen reader reads each after its event,
// and one that went before it was read would be lost.
constexpr size_t kNoticesKept = 8;

const Desk::Notice* NoticeOf(AtkObject* obj) {
  for (const Desk::Notice& n : desk->notices)
    if (n.obj == obj) return &n;
  return nullptr;
}

gint NoticeIndex(AtkObject* obj) {
  gint base = desk->tree.items.empty() ? 0 : static_cast<gint>(desk->tree.items[0].children.size());
  for (size_t i = 0; i < desk->notices.size(); ++i)
    if (desk->notices[i].obj == obj) return base + static_cast<gint>(i);
  return -1;
}

const Item* ItemOf(AtkObject* obj) {
  auto k = desk->keys.find(obj);
  if (k == desk->keys.end()) return nullptr;
  auto i = desk->index.find(k->second);
  return i == desk->index.end() ? nullptr : &desk->tree.items[i->second];
}

AtkObject* ObjectFor(const std::string& key);

void WakeWindow(Shared& shared) {
  std::function<void()> wake;
  {
    std::lock_guard<std::mutex> hold(shared.lock);
    wake = shared.wake;
  }
  if (wake) wake();
}

void Ask(Request r) {
  std::function<void()> wake;
  {
    std::lock_guard<std::mutex> hold(desk->shared->lock);
    desk->shared->requests.push_back(std::move(r));
    wake = desk->shared->wake;
  }
  if (wake) wake();
}

void AskClick(const Item& item) {
  Request r;
  r.what = Request::What::kClick;
  r.x = item.MiddleX();
  r.y = item.MiddleY();
  r.key = item.key;
  Ask(std::move(r));
}

// --- Text offsets (characters of UTF-8) ----------------------------------------

int Length(const std::string& s) { return static_cast<int>(g_utf8_strlen(s.c_str(), -1)); }

gchar* Slice(const std::string& s, int start, int end) {
  int n = Length(s);
  if (end < 0 || end > n) end = n;
  start = std::clamp(start, 0, end);
  return g_utf8_substring(s.c_str(), start, end);
}

// The unit of text round `offset`: a character, a word, a line, or all.
void Unit(const std::string& s, int offset, AtkTextGranularity g, int& start, int& end) {
  int n = Length(s);
  offset = std::clamp(offset, 0, n);
  if (g == ATK_TEXT_GRANULARITY_CHAR) {
    start = offset;
    end = std::min(offset + 1, n);
    return;
  }
  if (g != ATK_TEXT_GRANULARITY_WORD && g != ATK_TEXT_GRANULARITY_LINE) {
    start = 0;
    end = n;
    return;
  }
  std::vector<gunichar> chars;
  for (const char* p = s.c_str(); *p; p = g_utf8_next_char(p)) chars.push_back(g_utf8_get_char(p));
  auto stop = [&](gunichar c) {
    return g == ATK_TEXT_GRANULARITY_LINE ? c == '\n' : (c == ' ' || c == '\n');
  };
  start = offset;
  while (start > 0 && !stop(chars[static_cast<size_t>(start - 1)])) --start;
  end = offset;
  while (end < n && !stop(chars[static_cast<size_t>(end)])) ++end;
  if (end < n) ++end;  // the word's blank or the line's end belong to it
}

AtkTextGranularity GranularityOf(AtkTextBoundary b) {
  switch (b) {
    case ATK_TEXT_BOUNDARY_CHAR:
      return ATK_TEXT_GRANULARITY_CHAR;
    case ATK_TEXT_BOUNDARY_WORD_START:
    case ATK_TEXT_BOUNDARY_WORD_END:
      return ATK_TEXT_GRANULARITY_WORD;
    case ATK_TEXT_BOUNDARY_LINE_START:
    case ATK_TEXT_BOUNDARY_LINE_END:
      return ATK_TEXT_GRANULARITY_LINE;
    default:
      return ATK_TEXT_GRANULARITY_PARAGRAPH;
  }
}

// --- Geometry ------------------------------------------------------------------

void Extents(const Item& item, gint* x, gint* y, gint* w, gint* h, AtkCoordType coords) {
  const Geometry& g = desk->geometry;
  int pw = std::max(desk->tree.width, 1), ph = std::max(desk->tree.height, 1);
  int left = g.pictureX + item.x1 * g.pictureW / pw;
  int top = g.pictureY + item.y1 * g.pictureH / ph;
  int right = g.pictureX + (item.x2 + 1) * g.pictureW / pw;
  int bottom = g.pictureY + (item.y2 + 1) * g.pictureH / ph;
  if (item.kind == Kind::kScreen) {
    left = g.windowX;
    top = g.windowY;
    right = g.windowX + g.windowW;
    bottom = g.windowY + g.windowH;
  }
  if (coords == ATK_XY_WINDOW) {
    left -= g.windowX;
    right -= g.windowX;
    top -= g.windowY;
    bottom -= g.windowY;
  }
  if (x) *x = left;
  if (y) *y = top;
  if (w) *w = right - left;
  if (h) *h = bottom - top;
}

// --- The application object ------------------------------------------------------

struct ZmApp {
  AtkObject parent;
};
struct ZmAppClass {
  AtkObjectClass parent;
};

gint AppChildren(AtkObject*) { return 1; }
AtkObject* AppChild(AtkObject*, gint i) {
  if (i != 0) return nullptr;
  AtkObject* frame = ObjectFor("screen");
  return frame ? ATK_OBJECT(g_object_ref(frame)) : nullptr;
}
const gchar* AppName(AtkObject*) { return desk->shared->application.c_str(); }

void AppClassInit(gpointer klass, gpointer) {
  AtkObjectClass* c = ATK_OBJECT_CLASS(klass);
  c->get_n_children = AppChildren;
  c->ref_child = AppChild;
  c->get_name = AppName;
}

void AppInit(GTypeInstance* instance, gpointer) {
  ATK_OBJECT(instance)->role = ATK_ROLE_APPLICATION;
}

// --- The nodes --------------------------------------------------------------------

struct ZmNode {
  AtkObject parent;
};
struct ZmNodeClass {
  AtkObjectClass parent;
};

gint NodeChildren(AtkObject* obj) {
  const Item* item = ItemOf(obj);
  if (!item) return 0;
  gint n = static_cast<gint>(item->children.size());
  if (item->kind == Kind::kScreen) n += static_cast<gint>(desk->notices.size());
  return n;
}

AtkObject* NodeChild(AtkObject* obj, gint i) {
  const Item* item = ItemOf(obj);
  if (!item || i < 0) return nullptr;
  auto at = static_cast<size_t>(i);
  AtkObject* child = nullptr;
  if (at < item->children.size())
    child = ObjectFor(desk->tree.items[item->children[at]].key);
  else if (item->kind == Kind::kScreen && at - item->children.size() < desk->notices.size())
    child = desk->notices[at - item->children.size()].obj;
  return child ? ATK_OBJECT(g_object_ref(child)) : nullptr;
}

AtkObject* NodeParent(AtkObject* obj) {
  if (NoticeOf(obj)) return ObjectFor("screen");
  const Item* item = ItemOf(obj);
  if (!item || item->kind == Kind::kScreen) return desk->app;
  return ObjectFor(desk->tree.items[item->parent].key);
}

gint NodeIndex(AtkObject* obj) {
  const Item* item = ItemOf(obj);
  if (NoticeOf(obj)) return NoticeIndex(obj);
  if (!item) return -1;
  if (item->kind == Kind::kScreen) return 0;
  const Item& parent = desk->tree.items[item->parent];
  for (size_t i = 0; i < parent.children.size(); ++i)
    if (&desk->tree.items[parent.children[i]] == item) return static_cast<gint>(i);
  return -1;
}

AtkStateSet* NodeStates(AtkObject* obj) {
  AtkStateSet* set = atk_state_set_new();
  const Item* item = ItemOf(obj);
  if (NoticeOf(obj)) {
    atk_state_set_add_state(set, ATK_STATE_VISIBLE);
    atk_state_set_add_state(set, ATK_STATE_SHOWING);
    return set;
  }
  if (!item) {
    atk_state_set_add_state(set, ATK_STATE_DEFUNCT);
    return set;
  }
  for (AtkStateType s :
       {ATK_STATE_ENABLED, ATK_STATE_SENSITIVE, ATK_STATE_VISIBLE, ATK_STATE_SHOWING})
    atk_state_set_add_state(set, s);
  switch (item->kind) {
    case Kind::kScreen:
      atk_state_set_add_state(set, ATK_STATE_ACTIVE);
      atk_state_set_add_state(set, ATK_STATE_RESIZABLE);
      break;
    case Kind::kDialog:
    case Kind::kAlert:
      atk_state_set_add_state(set, ATK_STATE_MODAL);
      atk_state_set_add_state(set, ATK_STATE_FOCUSABLE);
      break;
    case Kind::kTextField:
      atk_state_set_add_state(set, ATK_STATE_FOCUSABLE);
      atk_state_set_add_state(set, ATK_STATE_EDITABLE);
      atk_state_set_add_state(set, ATK_STATE_SINGLE_LINE);
      break;
    case Kind::kListItem:
    case Kind::kHighlight:
      atk_state_set_add_state(set, ATK_STATE_FOCUSABLE);
      atk_state_set_add_state(set, ATK_STATE_SELECTABLE);
      if (item->selected) atk_state_set_add_state(set, ATK_STATE_SELECTED);
      break;
    case Kind::kButton:
    case Kind::kScreenText:
      atk_state_set_add_state(set, ATK_STATE_FOCUSABLE);
      break;
    default:
      break;
  }
  if (!desk->focus.empty() && item->key == desk->focus)
    atk_state_set_add_state(set, ATK_STATE_FOCUSED);
  return set;
}

AtkAttributeSet* Attribute(AtkAttributeSet* set, const char* name, const char* value) {
  auto* a = static_cast<AtkAttribute*>(g_malloc(sizeof(AtkAttribute)));
  a->name = g_strdup(name);
  a->value = g_strdup(value);
  return g_slist_append(set, a);
}

AtkAttributeSet* NodeAttributes(AtkObject* obj) {
  AtkAttributeSet* set = Attribute(nullptr, "toolkit", "retropc");
  if (const Desk::Notice* n = NoticeOf(obj)) {
    const char* live = n->assertive ? "assertive" : "polite";
    set = Attribute(set, "live", live);
    set = Attribute(set, "container-live", live);
  }
  return set;
}

void NodeClassInit(gpointer klass, gpointer) {
  AtkObjectClass* c = ATK_OBJECT_CLASS(klass);
  c->get_n_children = NodeChildren;
  c->ref_child = NodeChild;
  c->get_parent = NodeParent;
  c->get_index_in_parent = NodeIndex;
  c->ref_state_set = NodeStates;
  c->get_attributes = NodeAttributes;
}

// Component: where it is.
void ComponentExtents(AtkComponent* c, gint* x, gint* y, gint* w, gint* h, AtkCoordType coords) {
  AtkObject* obj = ATK_OBJECT(c);
  const Item* item = ItemOf(obj);
  if (!item && NoticeOf(obj) && !desk->tree.items.empty()) item = &desk->tree.items[0];
  if (!item) {
    if (x) *x = 0;
    if (y) *y = 0;
    if (w) *w = 0;
    if (h) *h = 0;
    return;
  }
  Extents(*item, x, y, w, h, coords);
}

gboolean ComponentGrabFocus(AtkComponent* c) {
  const Item* item = ItemOf(ATK_OBJECT(c));
  if (!item) return FALSE;
  Request r;
  r.what = Request::What::kFocus;
  r.key = item->key;
  Ask(std::move(r));
  return TRUE;
}

void ComponentInit(gpointer iface, gpointer) {
  auto* i = static_cast<AtkComponentIface*>(iface);
  i->get_extents = ComponentExtents;
  i->grab_focus = ComponentGrabFocus;
}

// Action: a click at its middle.
gint ActionCount(AtkAction* a) {
  const Item* item = ItemOf(ATK_OBJECT(a));
  return item && item->Clickable() ? 1 : 0;
}
gboolean ActionDo(AtkAction* a, gint i) {
  const Item* item = ItemOf(ATK_OBJECT(a));
  if (!item || !item->Clickable() || i != 0) return FALSE;
  AskClick(*item);
  return TRUE;
}
const gchar* ActionName(AtkAction*, gint i) { return i == 0 ? "click" : nullptr; }
const gchar* ActionDescription(AtkAction* a, gint i) {
  const Item* item = ItemOf(ATK_OBJECT(a));
  if (!item || i != 0) return nullptr;
  return item->description.empty() ? item->name.c_str() : item->description.c_str();
}

void ActionInit(gpointer iface, gpointer) {
  auto* i = static_cast<AtkActionIface*>(iface);
  i->get_n_actions = ActionCount;
  i->do_action = ActionDo;
  i->get_name = ActionName;
  i->get_description = ActionDescription;
}

// Text: what it shows, and the caret while it is edited.
const std::string& TextOf(AtkText* t) {
  static const std::string none;
  AtkObject* obj = ATK_OBJECT(t);
  if (const Desk::Notice* n = NoticeOf(obj)) return n->text;
  const Item* item = ItemOf(obj);
  return item ? item->text : none;
}

gchar* TextGet(AtkText* t, gint start, gint end) { return Slice(TextOf(t), start, end); }
gint TextCount(AtkText* t) { return Length(TextOf(t)); }
gint TextCaret(AtkText* t) {
  const Item* item = ItemOf(ATK_OBJECT(t));
  return item && item->caret >= 0 ? item->caret : 0;
}
gunichar TextCharacter(AtkText* t, gint offset) {
  const std::string& s = TextOf(t);
  if (offset < 0 || offset >= Length(s)) return 0;
  return g_utf8_get_char(g_utf8_offset_to_pointer(s.c_str(), offset));
}
gchar* TextString(AtkText* t, gint offset, AtkTextGranularity g, gint* start, gint* end) {
  int a = 0, b = 0;
  Unit(TextOf(t), offset, g, a, b);
  *start = a;
  *end = b;
  return Slice(TextOf(t), a, b);
}
gchar* TextAt(AtkText* t, gint offset, AtkTextBoundary b, gint* start, gint* end) {
  return TextString(t, offset, GranularityOf(b), start, end);
}
AtkAttributeSet* TextRun(AtkText* t, gint, gint* start, gint* end) {
  *start = 0;
  *end = Length(TextOf(t));
  return nullptr;
}
void TextCharacterExtents(AtkText* t, gint offset, gint* x, gint* y, gint* w, gint* h,
                          AtkCoordType coords) {
  const Item* item = ItemOf(ATK_OBJECT(t));
  if (!item) {
    *x = *y = *w = *h = 0;
    return;
  }
  Extents(*item, x, y, w, h, coords);
  int n = std::max(Length(item->text), 1);
  int each = std::max(*w / n, 1);
  *x += each * std::clamp(offset, 0, n - 1);
  *w = each;
}
gint TextSelections(AtkText*) { return 0; }

void TextInit(gpointer iface, gpointer) {
  auto* i = static_cast<AtkTextIface*>(iface);
  i->get_text = TextGet;
  i->get_character_count = TextCount;
  i->get_caret_offset = TextCaret;
  i->get_character_at_offset = TextCharacter;
  i->get_string_at_offset = TextString;
  i->get_text_at_offset = TextAt;
  i->get_run_attributes = TextRun;
  i->get_character_extents = TextCharacterExtents;
  i->get_n_selections = TextSelections;
}

// Selection: a list's chosen row.
const Item* SelectedRow(const Item& list, size_t* at = nullptr) {
  for (size_t i = 0; i < list.children.size(); ++i) {
    const Item& row = desk->tree.items[list.children[i]];
    if (row.selected) {
      if (at) *at = i;
      return &row;
    }
  }
  return nullptr;
}
gint SelectionCount(AtkSelection* s) {
  const Item* item = ItemOf(ATK_OBJECT(s));
  return item && SelectedRow(*item) ? 1 : 0;
}
AtkObject* SelectionRef(AtkSelection* s, gint i) {
  const Item* item = ItemOf(ATK_OBJECT(s));
  const Item* row = item && i == 0 ? SelectedRow(*item) : nullptr;
  AtkObject* obj = row ? ObjectFor(row->key) : nullptr;
  return obj ? ATK_OBJECT(g_object_ref(obj)) : nullptr;
}
gboolean SelectionIs(AtkSelection* s, gint i) {
  const Item* item = ItemOf(ATK_OBJECT(s));
  if (!item || i < 0 || static_cast<size_t>(i) >= item->children.size()) return FALSE;
  return desk->tree.items[item->children[static_cast<size_t>(i)]].selected;
}
gboolean SelectionAdd(AtkSelection* s, gint i) {
  const Item* item = ItemOf(ATK_OBJECT(s));
  if (!item || i < 0 || static_cast<size_t>(i) >= item->children.size()) return FALSE;
  AskClick(desk->tree.items[item->children[static_cast<size_t>(i)]]);
  return TRUE;
}

void SelectionInit(gpointer iface, gpointer) {
  auto* i = static_cast<AtkSelectionIface*>(iface);
  i->get_selection_count = SelectionCount;
  i->ref_selection = SelectionRef;
  i->is_child_selected = SelectionIs;
  i->add_selection = SelectionAdd;
}

// Table: rows under column headers; the first child is the header row.
const Item* TableRowAt(const Item& table, gint row) {
  for (size_t k : table.children) {
    const Item& r = desk->tree.items[k];
    if (r.row == row) return &r;
  }
  return nullptr;
}
const Item* CellAt(const Item& table, gint row, gint column) {
  const Item* r = TableRowAt(table, row);
  if (!r || column < 0 || static_cast<size_t>(column) >= r->children.size()) return nullptr;
  return &desk->tree.items[r->children[static_cast<size_t>(column)]];
}
AtkObject* Ref(const Item* item) {
  AtkObject* obj = item ? ObjectFor(item->key) : nullptr;
  return obj ? ATK_OBJECT(g_object_ref(obj)) : nullptr;
}
gint TableRows(AtkTable* t) {
  const Item* item = ItemOf(ATK_OBJECT(t));
  if (!item) return 0;
  return static_cast<gint>(std::count_if(item->children.begin(), item->children.end(),
                                         [](size_t k) { return desk->tree.items[k].row >= 0; }));
}
gint TableColumns(AtkTable* t) {
  const Item* item = ItemOf(ATK_OBJECT(t));
  return item ? static_cast<gint>(item->columns.size()) : 0;
}
AtkObject* TableRefAt(AtkTable* t, gint row, gint column) {
  const Item* item = ItemOf(ATK_OBJECT(t));
  return item ? Ref(CellAt(*item, row, column)) : nullptr;
}
const gchar* TableColumnDescription(AtkTable* t, gint column) {
  const Item* item = ItemOf(ATK_OBJECT(t));
  if (!item || column < 0 || static_cast<size_t>(column) >= item->columns.size()) return nullptr;
  return item->columns[static_cast<size_t>(column)].c_str();
}
AtkObject* TableColumnHeader(AtkTable* t, gint column) {
  const Item* item = ItemOf(ATK_OBJECT(t));
  if (!item || item->columns.empty()) return nullptr;
  const Item& header = desk->tree.items[item->children.front()];
  if (column < 0 || static_cast<size_t>(column) >= header.children.size()) return nullptr;
  // Not a new reference: ATK's table hands its headers out borrowed.
  return ObjectFor(desk->tree.items[header.children[static_cast<size_t>(column)]].key);
}
const gchar* TableRowDescription(AtkTable* t, gint row) {
  const Item* item = ItemOf(ATK_OBJECT(t));
  const Item* r = item ? TableRowAt(*item, row) : nullptr;
  return r ? r->name.c_str() : nullptr;
}
gint TableIndexAt(AtkTable* t, gint row, gint column) {
  gint columns = TableColumns(t);
  return row * columns + column;
}
gint TableRowAtIndex(AtkTable* t, gint index) {
  gint columns = std::max(TableColumns(t), 1);
  return index / columns;
}
gint TableColumnAtIndex(AtkTable* t, gint index) {
  gint columns = std::max(TableColumns(t), 1);
  return index % columns;
}

void TableInit(gpointer iface, gpointer) {
  auto* i = static_cast<AtkTableIface*>(iface);
  i->get_n_rows = TableRows;
  i->get_n_columns = TableColumns;
  i->ref_at = TableRefAt;
  i->get_column_description = TableColumnDescription;
  i->get_column_header = TableColumnHeader;
  i->get_row_description = TableRowDescription;
  i->get_index_at = TableIndexAt;
  i->get_row_at_index = TableRowAtIndex;
  i->get_column_at_index = TableColumnAtIndex;
}

// Table cell: its place, its table, its column's header.
const Item* TableOf(const Item& cell) {
  const Item& row = desk->tree.items[cell.parent];
  return &desk->tree.items[row.parent];
}
gboolean CellPosition(AtkTableCell* c, gint* row, gint* column) {
  const Item* item = ItemOf(ATK_OBJECT(c));
  if (!item) return FALSE;
  *row = item->row;
  *column = item->column;
  return TRUE;
}
gint CellSpan(AtkTableCell*) { return 1; }
AtkObject* CellTable(AtkTableCell* c) {
  const Item* item = ItemOf(ATK_OBJECT(c));
  return item ? Ref(TableOf(*item)) : nullptr;
}
GPtrArray* CellHeaders(AtkTableCell* c) {
  GPtrArray* out = g_ptr_array_new_with_free_func(g_object_unref);
  const Item* item = ItemOf(ATK_OBJECT(c));
  if (!item || item->row < 0) return out;
  const Item* table = TableOf(*item);
  if (table->columns.empty()) return out;
  const Item& header = desk->tree.items[table->children.front()];
  if (item->column >= 0 && static_cast<size_t>(item->column) < header.children.size())
    if (AtkObject* h = Ref(&desk->tree.items[header.children[static_cast<size_t>(item->column)]]))
      g_ptr_array_add(out, h);
  return out;
}
GPtrArray* CellNoHeaders(AtkTableCell*) { return g_ptr_array_new_with_free_func(g_object_unref); }

void CellInit(gpointer iface, gpointer) {
  auto* i = static_cast<AtkTableCellIface*>(iface);
  i->get_position = CellPosition;
  i->get_column_span = CellSpan;
  i->get_row_span = CellSpan;
  i->get_table = CellTable;
  i->get_column_header_cells = CellHeaders;
  i->get_row_header_cells = CellNoHeaders;
}

void WindowInit(gpointer, gpointer) {}

// --- The types ---------------------------------------------------------------------

GType RegisterType(const char* name, GType parent, size_t classSize, GClassInitFunc classInit,
                   size_t instanceSize, GInstanceInitFunc instanceInit,
                   std::initializer_list<std::pair<GType, GInterfaceInitFunc>> interfaces) {
  GTypeInfo info{};
  info.class_size = static_cast<guint16>(classSize);
  info.class_init = classInit;
  info.instance_size = static_cast<guint16>(instanceSize);
  info.instance_init = instanceInit;
  GType type = g_type_register_static(parent, name, &info, static_cast<GTypeFlags>(0));
  for (const auto& [iface, init] : interfaces) {
    GInterfaceInfo i{};
    i.interface_init = init;
    g_type_add_interface_static(type, iface, &i);
  }
  return type;
}

struct Types {
  GType app, node, text, list, table, cell, frame;
};
Types types;

void RegisterTypes() {
  types.app = RegisterType("RetroPcApplication", ATK_TYPE_OBJECT, sizeof(ZmAppClass), AppClassInit,
                           sizeof(ZmApp), AppInit, {});
  types.node = RegisterType("RetroPcNode", ATK_TYPE_OBJECT, sizeof(ZmNodeClass), NodeClassInit,
                            sizeof(ZmNode), nullptr,
                            {{ATK_TYPE_COMPONENT, ComponentInit}, {ATK_TYPE_ACTION, ActionInit}});
  types.text = RegisterType("RetroPcText", types.node, sizeof(ZmNodeClass), nullptr, sizeof(ZmNode),
                            nullptr, {{ATK_TYPE_TEXT, TextInit}});
  types.list = RegisterType("RetroPcList", types.node, sizeof(ZmNodeClass), nullptr, sizeof(ZmNode),
                            nullptr, {{ATK_TYPE_SELECTION, SelectionInit}});
  types.table = RegisterType("RetroPcTable", types.node, sizeof(ZmNodeClass), nullptr,
                             sizeof(ZmNode), nullptr, {{ATK_TYPE_TABLE, TableInit}});
  types.cell = RegisterType("RetroPcCell", types.text, sizeof(ZmNodeClass), nullptr, sizeof(ZmNode),
                            nullptr, {{ATK_TYPE_TABLE_CELL, CellInit}});
  types.frame = RegisterType("RetroPcFrame", types.node, sizeof(ZmNodeClass), nullptr,
                             sizeof(ZmNode), nullptr, {{ATK_TYPE_WINDOW, WindowInit}});
}

GType TypeFor(Kind k) {
  switch (k) {
    case Kind::kScreen:
      return types.frame;
    case Kind::kList:
    case Kind::kEmptyList:
      return types.list;
    case Kind::kTable:
      return types.table;
    case Kind::kTableCell:
      return types.cell;
    case Kind::kButton:
    case Kind::kDialog:
    case Kind::kAlert:
    case Kind::kTableRow:
      return types.node;
    default:
      return types.text;
  }
}

AtkRole RoleFor(const Item& item) {
  switch (item.kind) {
    case Kind::kScreen:
      return ATK_ROLE_FRAME;
    case Kind::kButton:
      return ATK_ROLE_PUSH_BUTTON;
    case Kind::kList:
    case Kind::kEmptyList:
      return ATK_ROLE_LIST;
    case Kind::kListItem:
    case Kind::kHighlight:
      return ATK_ROLE_LIST_ITEM;
    case Kind::kTable:
      return ATK_ROLE_TABLE;
    case Kind::kTableRow:
      return ATK_ROLE_TABLE_ROW;
    case Kind::kTableCell:
      return item.row < 0 ? ATK_ROLE_TABLE_COLUMN_HEADER : ATK_ROLE_TABLE_CELL;
    case Kind::kValue:
    case Kind::kLabel:
      return ATK_ROLE_LABEL;
    case Kind::kStatus:
      return ATK_ROLE_STATUSBAR;
    case Kind::kTextField:
      return ATK_ROLE_ENTRY;
    case Kind::kDialog:
      return ATK_ROLE_DIALOG;
    case Kind::kAlert:
      return ATK_ROLE_ALERT;
    case Kind::kScreenText:
      return ATK_ROLE_TERMINAL;
  }
  return ATK_ROLE_LABEL;
}

AtkObject* ObjectFor(const std::string& key) {
  auto it = desk->objects.find(key);
  return it == desk->objects.end() ? nullptr : it->second;
}

// --- Following the snapshots -------------------------------------------------------

// A value is named with what it shows, as a label is: a screen reader
// reading a dialog's labels says "Gewicht in kg: 88", not the name alone.
std::string NameOf(const Item& item) {
  if (item.kind == Kind::kScreen) return desk->shared->title;
  if (item.kind == Kind::kValue && !item.text.empty()) return item.name + ": " + item.text;
  return item.name;
}

void Emit(AtkObject* obj, const char* signal, gint index, gpointer child) {
  g_signal_emit_by_name(obj, signal, index, child);
}

// Tells of a text that changed from `before` to `after`: what went and what
// came between the parts they share at their ends.
void TextChanged(AtkObject* obj, const std::string& before, const std::string& after) {
  std::vector<const char*> a, b;
  for (const char* p = before.c_str(); *p; p = g_utf8_next_char(p)) a.push_back(p);
  for (const char* p = after.c_str(); *p; p = g_utf8_next_char(p)) b.push_back(p);
  auto same = [](const char* x, const char* y) { return g_utf8_get_char(x) == g_utf8_get_char(y); };
  size_t head = 0;
  while (head < a.size() && head < b.size() && same(a[head], b[head])) ++head;
  size_t tail = 0;
  while (tail < a.size() - head && tail < b.size() - head &&
         same(a[a.size() - 1 - tail], b[b.size() - 1 - tail]))
    ++tail;
  auto gone = static_cast<gint>(a.size() - head - tail);
  auto came = static_cast<gint>(b.size() - head - tail);
  auto at = static_cast<gint>(head);
  if (gone > 0) {
    gchar* text = Slice(before, at, at + gone);
    g_signal_emit_by_name(obj, "text-remove", at, gone, text);
    g_free(text);
  }
  if (came > 0) {
    gchar* text = Slice(after, at, at + came);
    g_signal_emit_by_name(obj, "text-insert", at, came, text);
    g_free(text);
  }
}

AtkObject* Make(const Item& item) {
  auto* obj = ATK_OBJECT(g_object_new(TypeFor(item.kind), nullptr));
  obj->role = RoleFor(item);
  desk->objects[item.key] = obj;
  desk->keys[obj] = item.key;
  return obj;
}

void Forget(AtkObject* obj) {
  auto k = desk->keys.find(obj);
  if (k == desk->keys.end()) return;
  desk->objects.erase(k->second);
  desk->keys.erase(k);
  atk_object_notify_state_change(obj, ATK_STATE_DEFUNCT, TRUE);
  g_object_unref(obj);
}

void SetName(AtkObject* obj, const std::string& name) {
  const gchar* now = obj->name;
  if (now && name == now) return;
  if (!now && name.empty()) return;
  atk_object_set_name(obj, name.c_str());
}

void SetDescription(AtkObject* obj, const std::string& d) {
  const gchar* now = obj->description;
  if (now && d == now) return;
  if (!now && d.empty()) return;
  atk_object_set_description(obj, d.c_str());
}

void Show(Tree shown, std::string focus) {
  Tree before = std::move(desk->tree);
  std::unordered_map<std::string, size_t> was = std::move(desk->index);
  desk->tree = std::move(shown);
  desk->index.clear();
  for (size_t i = 0; i < desk->tree.items.size(); ++i) desk->index[desk->tree.items[i].key] = i;

  // Objects whose kind changed are made anew.
  std::vector<AtkObject*> gone;
  for (auto& [key, at] : was) {
    auto now = desk->index.find(key);
    const Item& old = before.items[at];
    if (now == desk->index.end() ||
        TypeFor(desk->tree.items[now->second].kind) != TypeFor(old.kind) ||
        RoleFor(desk->tree.items[now->second]) != RoleFor(old)) {
      if (AtkObject* obj = ObjectFor(key)) gone.push_back(obj);
    }
  }
  // The children that went, told by their parents while they still are.
  std::unordered_map<AtkObject*, bool> leaving;
  for (AtkObject* obj : gone) leaving[obj] = true;
  for (auto& [key, at] : was) {
    const Item& old = before.items[at];
    AtkObject* parent = ObjectFor(key);
    if (!parent || leaving.count(parent)) continue;
    for (size_t i = 0; i < old.children.size(); ++i) {
      AtkObject* child = ObjectFor(before.items[old.children[i]].key);
      if (child && leaving.count(child))
        Emit(parent, "children-changed::remove", static_cast<gint>(i), child);
    }
  }
  for (AtkObject* obj : gone) Forget(obj);

  // New objects, and changes of the ones that stay.
  std::vector<std::pair<AtkObject*, size_t>> fresh;
  for (size_t i = 0; i < desk->tree.items.size(); ++i) {
    const Item& item = desk->tree.items[i];
    AtkObject* obj = ObjectFor(item.key);
    if (!obj) {
      obj = Make(item);
      SetName(obj, NameOf(item));
      SetDescription(obj, item.description);
      fresh.emplace_back(obj, i);
      continue;
    }
    const Item& old = before.items[was[item.key]];
    SetName(obj, NameOf(item));
    SetDescription(obj, item.description);
    if (ATK_IS_TEXT(obj) && old.text != item.text) TextChanged(obj, old.text, item.text);
    if (old.selected != item.selected)
      atk_object_notify_state_change(obj, ATK_STATE_SELECTED, item.selected);
    if (item.caret >= 0 && (old.caret != item.caret || old.text != item.text))
      g_signal_emit_by_name(obj, "text-caret-moved", item.caret);
    if (item.kind == Kind::kList) {
      const Item* a = nullptr;
      for (size_t k : old.children)
        if (before.items[k].selected) a = &before.items[k];
      const Item* b = SelectedRow(item);
      if ((a ? a->key : "") != (b ? b->key : "")) g_signal_emit_by_name(obj, "selection-changed");
    }
  }
  for (auto& [obj, i] : fresh) {
    const Item& item = desk->tree.items[i];
    if (item.kind == Kind::kScreen) continue;
    AtkObject* parent = ObjectFor(desk->tree.items[item.parent].key);
    bool parentFresh =
        std::any_of(fresh.begin(), fresh.end(), [&](const auto& f) { return f.first == parent; });
    if (parent && !parentFresh) Emit(parent, "children-changed::add", NodeIndex(obj), obj);
  }

  // The focus: the navigator's, else the program's.
  std::string next = !focus.empty() && desk->index.count(focus) ? focus : desk->tree.focus;
  if (next != desk->focus) {
    AtkObject* old = ObjectFor(desk->focus);
    desk->focus = next;
    if (old) atk_object_notify_state_change(old, ATK_STATE_FOCUSED, FALSE);
    if (AtkObject* obj = ObjectFor(next)) {
      atk_object_notify_state_change(obj, ATK_STATE_FOCUSED, TRUE);
      atk_focus_tracker_notify(obj);
    }
  }
}

// Each announcement becomes the frame's newest child, a notification that
// shows up, live "assertive" when it is urgent, else "polite"; beyond the
// few kept the oldest goes.
void Announce(const Announcement& a) {
  AtkObject* frame = ObjectFor("screen");
  if (!frame) return;
  if (desk->notices.size() >= kNoticesKept) {
    AtkObject* old = desk->notices.front().obj;
    gint index = NoticeIndex(old);
    desk->notices.pop_front();
    Emit(frame, "children-changed::remove", index, old);
    atk_object_notify_state_change(old, ATK_STATE_DEFUNCT, TRUE);
    g_object_unref(old);
  }
  auto* obj = ATK_OBJECT(g_object_new(types.text, nullptr));
  obj->role = ATK_ROLE_NOTIFICATION;
  atk_object_set_name(obj, a.text.c_str());
  desk->notices.push_back({obj, a.text, a.assertive});
  Emit(frame, "children-changed::add", NoticeIndex(obj), obj);
  atk_object_notify_state_change(obj, ATK_STATE_SHOWING, TRUE);
}

gboolean TakeSnapshot(gpointer) {
  std::optional<Snapshot> s;
  {
    std::lock_guard<std::mutex> hold(desk->shared->lock);
    s.swap(desk->shared->pending);
  }
  if (!s) return G_SOURCE_REMOVE;
  desk->geometry = s->geometry;
  Show(ReadTree(s->semantics), s->focus);
  // The window is there and active once it shows the program's screen.
  if (!desk->activated) {
    desk->activated = true;
    AtkObject* frame = ObjectFor("screen");
    g_signal_emit_by_name(frame, "create");
    g_signal_emit_by_name(frame, "activate");
  }
  for (const Announcement& a : s->announcements) Announce(a);
  return G_SOURCE_REMOVE;
}

// --- Our AtkUtil: the root and the global event listeners ---------------------------

struct Listener {
  guint signal = 0;
  gulong hook = 0;
};
std::map<guint, Listener> listeners;
guint nextListener = 1;

AtkObject* UtilRoot() { return desk ? desk->app : nullptr; }
const gchar* UtilToolkitName() { return "RETROPC"; }
const gchar* UtilToolkitVersion() { return "1.0"; }

// "Gtk:AtkObject:state-change": the signal of that type, hooked for every
// object. Window events come from the frame's AtkWindow signals.
guint UtilAddListener(GSignalEmissionHook hook, const gchar* event) {
  gchar** parts = g_strsplit(event, ":", 3);
  guint id = 0;
  if (parts[0] && parts[1] && parts[2] && std::string(parts[0]) != "window") {
    GType type = g_type_from_name(parts[1]);
    if (type != 0) {
      if (G_TYPE_IS_INTERFACE(type))
        g_type_default_interface_ref(type);
      else
        g_type_class_ref(type);
      guint signal = g_signal_lookup(parts[2], type);
      if (signal != 0) {
        id = nextListener++;
        listeners[id] = {signal, g_signal_add_emission_hook(signal, 0, hook, nullptr, nullptr)};
      }
    }
  }
  g_strfreev(parts);
  return id;
}

void UtilRemoveListener(guint id) {
  auto it = listeners.find(id);
  if (it == listeners.end()) return;
  g_signal_remove_emission_hook(it->second.signal, it->second.hook);
  listeners.erase(it);
}

void InstallUtil() {
  auto* util = static_cast<AtkUtilClass*>(g_type_class_ref(ATK_TYPE_UTIL));
  util->get_root = UtilRoot;
  util->get_toolkit_name = UtilToolkitName;
  util->get_toolkit_version = UtilToolkitVersion;
  util->add_global_event_listener = UtilAddListener;
  util->remove_global_event_listener = UtilRemoveListener;
}

// --- Whether a screen reader runs ----------------------------------------------------

// How often the bridge looks whether a screen reader runs.
constexpr guint kScreenReaderLookMs = 2000;

// Orca started by hand sets only the bus's IsEnabled, which any assistive
// tool sets: its own process tells it apart.
bool OrcaRuns() {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream comm(entry.path() / "comm");
    std::string command;
    if (std::getline(comm, command) && command == "orca") return true;
  }
  return false;
}

// Whether a screen reader runs: the desktop's setting for one (GNOME's
// Super+Alt+S), or Orca's process.
void ReadScreenReader() {
  bool on = false;
  if (desk->status) {
    GVariant* v = g_dbus_proxy_get_cached_property(desk->status, "ScreenReaderEnabled");
    on = v && g_variant_is_of_type(v, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(v);
    if (v) g_variant_unref(v);
  }
  desk->shared->screenReader = on || OrcaRuns();
}

void StatusChanged(GDBusProxy*, GVariant*, GStrv, gpointer) { ReadScreenReader(); }

gboolean LookForScreenReader(gpointer) {
  ReadScreenReader();
  return G_SOURCE_CONTINUE;
}

void WatchStatus() {
  desk->status = g_dbus_proxy_new_for_bus_sync(G_BUS_TYPE_SESSION, G_DBUS_PROXY_FLAGS_NONE, nullptr,
                                               "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Status",
                                               nullptr, nullptr);
  if (desk->status)
    g_signal_connect(desk->status, "g-properties-changed", G_CALLBACK(StatusChanged), nullptr);
  ReadScreenReader();
  g_timeout_add(kScreenReaderLookMs, LookForScreenReader, nullptr);
}

// Nothing of GLib's, ATK's or the bridge's reaches the user's terminal: a
// desktop without the accessibility bus is no fault.
void Quiet(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}
GLogWriterOutput QuietWriter(GLogLevelFlags, const GLogField*, gsize, gpointer) {
  return G_LOG_WRITER_HANDLED;
}

void Run(std::shared_ptr<Shared> shared) {
  g_log_set_default_handler(Quiet, nullptr);
  g_log_set_writer_func(QuietWriter, nullptr, nullptr);
  desk = new Desk;
  desk->shared = shared;
  RegisterTypes();
  desk->app = ATK_OBJECT(g_object_new(types.app, nullptr));
  InstallUtil();
  if (atk_bridge_adaptor_init(nullptr, nullptr) != 0) {
    shared->settled = true;
    WakeWindow(*shared);
    return;
  }
  WatchStatus();
  // The first tree: the frame is there before anyone asks.
  Item screen;
  screen.key = "screen";
  screen.kind = Kind::kScreen;
  Tree empty;
  empty.items.push_back(screen);
  Show(std::move(empty), {});
  shared->connected = true;
  shared->settled = true;
  // The window may be asleep on a program that waits for the user: it is to
  // hand its screen over now.
  WakeWindow(*shared);
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  g_main_loop_run(loop);
}

class AtspiBridge : public Bridge {
 public:
  explicit AtspiBridge(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {
    // The thread lives as long as the process: ending it would wait for
    // whatever the bus keeps it at, and the window never waits.
    std::thread(Run, shared_).detach();
  }
  ~AtspiBridge() override {
    std::lock_guard<std::mutex> hold(shared_->lock);
    shared_->wake = nullptr;
  }
  bool Connected() const override { return shared_->connected; }
  bool ScreenReader() const override { return shared_->screenReader; }
  bool Settled() const override { return shared_->settled; }
  void Publish(Snapshot snapshot) override {
    bool due = false;
    {
      std::lock_guard<std::mutex> hold(shared_->lock);
      if (shared_->pending) {
        auto& was = shared_->pending->announcements;
        was.insert(was.end(), snapshot.announcements.begin(), snapshot.announcements.end());
        snapshot.announcements = std::move(was);
      } else {
        due = true;
      }
      shared_->pending = std::move(snapshot);
    }
    if (due) g_idle_add(TakeSnapshot, nullptr);
  }
  std::vector<Request> TakeRequests() override {
    std::lock_guard<std::mutex> hold(shared_->lock);
    return std::exchange(shared_->requests, {});
  }

 private:
  std::shared_ptr<Shared> shared_;
};

}  // namespace

}  // namespace host::atspi

// The module's one entry, found by the window host with dlsym.
extern "C" host::atspi::Bridge* zechomat_atspi_start(const char* application, const char* title,
                                                     void (*wake)(void*), void* data) {
  using namespace host::atspi;
  // ATK is one per process: a second bridge has nothing to add.
  static bool started = false;
  if (started) return nullptr;
  started = true;
  auto shared = std::make_shared<Shared>();
  shared->application = application;
  shared->title = title;
  shared->wake = [wake, data] { wake(data); };
  return new AtspiBridge(std::move(shared));
}
