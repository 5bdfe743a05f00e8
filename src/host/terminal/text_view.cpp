// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/terminal/text_view.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/cp437.h"

namespace host::terminal {
namespace {

// Every glyph the view draws is in code page 437, so that a console's font
// has it too.
constexpr char32_t kOpen = U'[', kClose = U']';
constexpr char32_t kFocusOpen = U'\u25BA', kFocusClose = U'\u25C4';  // ► ◄
constexpr char32_t kSelectedMark = U'\u221A';                        // √
constexpr char32_t kFull = U'\u2588', kHalf = U'\u258C';             // █ ▌
constexpr char32_t kTopLeft = U'\u250C', kTopRight = U'\u2510', kBottomLeft = U'\u2514',
                   kBottomRight = U'\u2518', kAcross = U'\u2500', kDown = U'\u2502';

// The top of the PC's screen holds the title bar, the bottom the help bar
// and the status line (pixels of the 480 lines).
constexpr int kTopArea = 24, kBottomArea = 432;
// The curve's bars are at most this long: longer ones read no better.
constexpr int kLongestBar = 48;

std::u32string U32(std::string_view utf8) {
  std::u32string out;
  for (size_t i = 0; i < utf8.size();) out.push_back(pc::DecodeUtf8(utf8, i));
  return out;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> out;
  for (size_t at = 0;;) {
    size_t end = text.find('\n', at);
    out.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return out;
}

std::string Trimmed(const std::string& s) {
  size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

bool Inside(const MeaningRect& a, const MeaningRect& b) {
  return a.x1 >= b.x1 && a.x2 <= b.x2 && a.y1 >= b.y1 && a.y2 <= b.y2;
}

// "2,40" as 2.4; false when it is no number.
bool Number(const std::string& s, double& v) {
  std::string t = s;
  std::replace(t.begin(), t.end(), ',', '.');
  char* end = nullptr;
  v = std::strtod(t.c_str(), &end);
  return !t.empty() && end && *end == 0;
}

// A run of text on one line: what it shows, each character's look, and the
// control it is (id 0: none) with the cell of the cursor when it has the focus.
struct Piece {
  std::u32string text;
  std::vector<Look> looks;
  uint32_t id = 0;
  int x = 0, y = 0;
  int cursor = 1;  // cells from the piece's start
  int gap = 2;     // blanks before it when it follows another on a row
  void Add(std::string_view utf8, Look look) {
    for (char32_t c : U32(utf8)) Add(c, look);
  }
  void Add(char32_t c, Look look) {
    text.push_back(c);
    looks.push_back(look);
  }
  int Width() const { return static_cast<int>(text.size()); }
};

struct Row {
  std::vector<ViewCell> cells;
  std::vector<ViewPlace> places;  // row unset, columns within the row
  int cursorCol = -1;             // the focused control's cursor
  bool optional = false;          // left out when the screen is short of rows
};

class Builder {
 public:
  Builder(int width, uint32_t focus, bool splitTables)
      : width_(std::max(width, 1)), focus_(focus), split_(splitTables) {}

  std::vector<Row>& Rows() { return rows_; }

  // The nodes of a screen or a dialog, line by line as the PC shows them:
  // each line's buttons, values and fields in a row (wrapped), then its
  // lists, tables and text blocks.
  void Content(const std::vector<MeaningNode>& nodes, const std::vector<const MeaningNode*>& skip) {
    // Buttons lying on a line of a text block are its links.
    std::vector<const MeaningNode*> links;
    for (const MeaningNode& t : nodes) {
      if (t.role != MeaningRole::kText || t.value.find('\n') == std::string::npos) continue;
      for (const MeaningNode& b : nodes)
        if (b.role == MeaningRole::kButton && Inside(b.rect, t.rect)) links.push_back(&b);
    }
    for (const auto& line : ReadingLines(nodes)) {
      std::vector<Piece> pieces;
      std::vector<const MeaningNode*> blocks;
      for (size_t i = 0; i < line.size(); ++i) {
        const MeaningNode* n = line[i];
        if (std::find(skip.begin(), skip.end(), n) != skip.end()) continue;
        if (std::find(links.begin(), links.end(), n) != links.end()) continue;
        switch (n->role) {
          case MeaningRole::kButton: {
            // Buttons numbered in a row (the hours) go under their word.
            size_t end = i;
            std::string word = NumberedWord(*n);
            while (!word.empty() && end + 1 < line.size() &&
                   line[end + 1]->role == MeaningRole::kButton &&
                   NumberedWord(*line[end + 1]) == word)
              ++end;
            if (end > i) {
              Piece label;
              label.Add(word + ":", Look::kPlain);
              pieces.push_back(label);
              for (size_t k = i; k <= end; ++k) {
                pieces.push_back(Control(*line[k], line[k]->name.substr(word.size() + 1)));
                pieces.back().gap = 1;
              }
              i = end;
            } else {
              pieces.push_back(Control(*n, n->name));
            }
            break;
          }
          case MeaningRole::kValue:
          case MeaningRole::kStatus: {
            Piece p;
            if (!n->name.empty()) p.Add(n->name + ": ", Look::kPlain);
            p.Add(n->value, n->role == MeaningRole::kStatus ? Look::kStatus : Look::kValue);
            if (p.Width() > 0) pieces.push_back(p);
            break;
          }
          case MeaningRole::kTextbox:
            pieces.push_back(Field(*n));
            break;
          case MeaningRole::kText:
            if (n->value.find('\n') == std::string::npos) {
              Piece p;
              p.Add(n->value, Look::kPlain);
              if (p.Width() > 0) pieces.push_back(p);
            } else {
              blocks.push_back(n);
            }
            break;
          case MeaningRole::kList:
          case MeaningRole::kTable:
          case MeaningRole::kDialog:
            blocks.push_back(n);
            break;
          default:
            break;
        }
      }
      Flow(pieces);
      for (const MeaningNode* b : blocks) {
        if (b->role == MeaningRole::kList) List(*b);
        if (b->role == MeaningRole::kTable) Table(*b);
        if (b->role == MeaningRole::kText) TextBlock(*b, links);
      }
    }
  }

  // Pieces side by side, two blanks apart, on as many rows as they need.
  void Flow(const std::vector<Piece>& pieces, Look fill = Look::kPlain) {
    if (pieces.empty()) return;
    Row row = Blank(fill);
    int col = 0;
    for (const Piece& p : pieces) {
      int gap = col == 0 ? 0 : p.gap;
      if (col > 0 && col + gap + p.Width() > width_) {
        rows_.push_back(std::move(row));
        row = Blank(fill);
        col = 0;
        gap = 0;
      }
      col += gap;
      Put(row, col, p);
      col += p.Width();
    }
    rows_.push_back(std::move(row));
  }

  Piece Control(const MeaningNode& n, const std::string& label) const {
    Piece p;
    bool focused = n.id == focus_;
    Look look = focused ? Look::kFocus : Look::kButton;
    p.Add(focused ? kFocusOpen : kOpen, look);
    p.Add(label, look);
    p.Add(focused ? kFocusClose : kClose, look);
    Clickable(p, n);
    return p;
  }

  // Name: [text    ], as wide as the field on the PC's screen.
  Piece Field(const MeaningNode& n) const {
    Piece p;
    bool focused = n.id == focus_;
    if (!n.name.empty()) p.Add(n.name + ": ", Look::kPlain);
    int start = p.Width();
    p.Add(focused ? kFocusOpen : kOpen, focused ? Look::kFocus : Look::kButton);
    std::u32string value = U32(n.value);
    int room = std::max<int>((n.rect.x2 - n.rect.x1 + 1) / 8, static_cast<int>(value.size()) + 1);
    room = std::min(room, std::max(width_ - start - 2, 1));
    for (int i = 0; i < room; ++i)
      p.Add(i < static_cast<int>(value.size()) ? value[i] : U' ', Look::kField);
    p.Add(focused ? kFocusClose : kClose, focused ? Look::kFocus : Look::kButton);
    Clickable(p, n);
    p.cursor = start + 1 + (n.editing ? std::clamp(n.cursor, 0, room - 1) : 0);
    return p;
  }

  void List(const MeaningNode& list) {
    Piece title;
    title.Add(list.name + ":", Look::kPlain);
    if (list.children.empty()) title.Add(" (leer)", Look::kPlain);
    Flow({title});
    bool any = std::any_of(list.children.begin(), list.children.end(),
                           [](const MeaningNode& o) { return o.selected; });
    for (size_t i = 0; i < list.children.size(); ++i) {
      const MeaningNode& o = list.children[i];
      bool stop = o.selected || (!any && i == 0);  // where Tab stands on the list
      bool focused = o.id == focus_;
      Look look = focused ? Look::kFocus : o.selected ? Look::kSelected : Look::kPlain;
      Piece p;
      p.Add(focused ? kFocusOpen : stop ? kOpen : U' ', focused ? Look::kFocus : Look::kButton);
      p.Add(o.selected ? kSelectedMark : U' ', look);
      p.Add(U' ', look);
      p.Add(o.name, look);
      p.Add(focused ? kFocusClose : stop ? kClose : U' ', focused ? Look::kFocus : Look::kButton);
      Clickable(p, o);
      p.cursor = 1;
      Flow({Indented(p)});
    }
  }

  // The table; a column "Promille" gets a bar of blocks beside each row and
  // the highest row is named below.
  void Table(const MeaningNode& t) {
    const size_t n = t.columns.size();
    std::vector<int> widths(n, 0);
    for (size_t c = 0; c < n; ++c) widths[c] = static_cast<int>(U32(t.columns[c]).size());
    for (const MeaningNode& r : t.children)
      for (size_t c = 0; c < n && c < r.cells.size(); ++c)
        widths[c] = std::max(widths[c], static_cast<int>(U32(r.cells[c]).size()));
    int rowWidth = -1;
    for (int w : widths) rowWidth += w + 1;
    int barColumn = -1;
    for (size_t c = 0; c < n; ++c)
      if (t.columns[c] == "Promille") barColumn = static_cast<int>(c);
    std::vector<double> levels(t.children.size(), 0);
    double peak = 0;
    int peakRow = -1;
    for (size_t r = 0; r < t.children.size() && barColumn >= 0; ++r) {
      const MeaningNode& row = t.children[r];
      if (static_cast<int>(row.cells.size()) > barColumn &&
          Number(row.cells[barColumn], levels[r]) && levels[r] > peak) {
        peak = levels[r];
        peakRow = static_cast<int>(r);
      }
    }
    const int rows = static_cast<int>(t.children.size());
    const int halves = split_ && rows > 1 && width_ >= 2 * (rowWidth + 5) + 2 ? 2 : 1;
    const int half = halves == 2 ? (width_ - 2) / 2 : width_;
    const int bar = barColumn >= 0 ? std::clamp(half - rowWidth - 3, 0, kLongestBar) : 0;
    const int perColumn = (rows + halves - 1) / halves;

    auto cells = [&](const std::vector<std::string>& texts, Look look, Piece& p) {
      for (size_t c = 0; c < n; ++c) {
        std::u32string s = c < texts.size() ? U32(texts[c]) : U"";
        if (c > 0) p.Add(U' ', look);
        for (int k = static_cast<int>(s.size()); k < widths[c]; ++k) p.Add(U' ', look);
        for (char32_t ch : s) p.Add(ch, look);
      }
    };
    std::vector<Piece> header;
    for (int h = 0; h < halves; ++h) {
      Piece p;
      cells(t.columns, Look::kFrame, p);
      header.push_back(p);
    }
    FlowColumns(header, half);
    for (int r = 0; r < perColumn; ++r) {
      std::vector<Piece> line;
      for (int h = 0; h < halves; ++h) {
        int k = h * perColumn + r;
        if (k >= rows) break;
        Piece p;
        bool top = k == peakRow;
        cells(t.children[k].cells, top ? Look::kPeak : Look::kPlain, p);
        if (bar > 0) {
          p.Add(U' ', Look::kPlain);
          int steps = peak > 0 ? static_cast<int>(levels[k] / peak * bar * 2 + 0.5) : 0;
          for (int s = 0; s + 1 < steps; s += 2) p.Add(kFull, Look::kBar);
          if (steps % 2) p.Add(kHalf, Look::kBar);
          if (top) p.Add(kFocusClose, Look::kPeak);
        }
        line.push_back(p);
      }
      FlowColumns(line, half);
    }
    if (peakRow >= 0) {
      Piece p;
      const std::vector<std::string>& top = t.children[peakRow].cells;
      p.Add("Höchster Wert: " + top[barColumn] + " " + t.columns[barColumn] + " in " +
                t.columns[0] + " " + top[0],
            Look::kPeak);
      Flow({p});
      rows_.back().optional = true;
    }
  }

  // The lines of a text block; those that are links stand between marks.
  void TextBlock(const MeaningNode& t, const std::vector<const MeaningNode*>& links) {
    std::vector<std::string> lines = SplitLines(t.value);
    // Its name above it, where there is room.
    if (!t.name.empty()) {
      Piece heading;
      heading.Add(t.name, Look::kFrame);
      Flow({heading});
      rows_.back().optional = true;
    }
    std::vector<const MeaningNode*> unmatched = links;
    for (const std::string& line : lines) {
      const MeaningNode* link = nullptr;
      for (const MeaningNode* l : unmatched)
        if (Inside(l->rect, t.rect) && !Trimmed(line).empty() && Trimmed(line) == Trimmed(l->name))
          link = l;
      Piece p;
      if (link) {
        bool focused = link->id == focus_;
        Look mark = focused ? Look::kFocus : Look::kButton;
        p.Add(focused ? kFocusOpen : kOpen, mark);
        p.Add(Trimmed(line), focused ? Look::kFocus : Look::kLink);
        p.Add(focused ? kFocusClose : kClose, mark);
        Clickable(p, *link);
        unmatched.erase(std::find(unmatched.begin(), unmatched.end(), link));
      } else {
        p.Add(line, Look::kPlain);
      }
      Wrapped(p);
    }
    // Links whose line did not show (a page scrolled): as buttons below.
    std::vector<Piece> rest;
    for (const MeaningNode* l : unmatched)
      if (Inside(l->rect, t.rect)) rest.push_back(Control(*l, Trimmed(l->name)));
    Flow(rest);
  }

  // A dialog, framed, with its title in the top line and its close box in
  // the corner where the PC has it.
  void Dialog(const MeaningNode& d, Look frame = Look::kFrame) {
    std::vector<const MeaningNode*> corner;
    for (const MeaningNode& c : d.children)
      if (c.role == MeaningRole::kButton && c.rect.y2 <= d.rect.y1 + 20) corner.push_back(&c);
    std::sort(corner.begin(), corner.end(),
              [](const MeaningNode* a, const MeaningNode* b) { return a->rect.x1 < b->rect.x1; });
    Row top = Blank(Look::kFrame);
    int col = 0;
    top.cells[col++] = {kTopLeft, frame};
    for (const MeaningNode* c : corner) {
      Piece p = Control(*c, c->name);
      if (col + p.Width() + 1 >= width_) break;
      Put(top, col, p);
      col += p.Width();
    }
    Piece title;
    title.Add(U' ', frame);
    title.Add(d.name, frame);
    title.Add(U' ', frame);
    if (col < width_ - 1) top.cells[col++] = {kAcross, frame};
    for (int k = 0; k < title.Width() && col < width_ - 1; ++k)
      top.cells[col++] = {title.text[k], frame};
    while (col < width_ - 1) top.cells[col++] = {kAcross, frame};
    if (width_ > 1) top.cells[width_ - 1] = {kTopRight, frame};
    rows_.push_back(std::move(top));

    Builder inner(width_ - 4, focus_, split_);
    inner.Content(d.children, corner);
    for (Row& r : inner.Rows()) {
      Row framed = Blank();
      framed.cells[0] = {kDown, frame};
      if (width_ > 1) framed.cells[width_ - 1] = {kDown, frame};
      for (size_t k = 0; k < r.cells.size() && k + 2 < framed.cells.size(); ++k)
        framed.cells[k + 2] = r.cells[k];
      for (ViewPlace p : r.places) {
        p.col += 2;
        framed.places.push_back(p);
      }
      framed.cursorCol = r.cursorCol >= 0 ? r.cursorCol + 2 : -1;
      framed.optional = r.optional;
      rows_.push_back(std::move(framed));
    }
    Row bottom = Blank(frame);
    for (int k = 0; k < width_; ++k) bottom.cells[k] = {kAcross, frame};
    bottom.cells[0] = {kBottomLeft, frame};
    if (width_ > 1) bottom.cells[width_ - 1] = {kBottomRight, frame};
    rows_.push_back(std::move(bottom));
  }

  Row Blank(Look look = Look::kPlain) const {
    Row r;
    r.cells.assign(static_cast<size_t>(width_), ViewCell{U' ', look});
    return r;
  }

  // Puts `p` into `row` at `col`, cut at the edge.
  void Put(Row& row, int col, const Piece& p) const {
    for (int k = 0; k < p.Width() && col + k < width_; ++k)
      row.cells[col + k] = {p.text[k], p.looks[k]};
    if (p.id) {
      row.places.push_back({p.id, 0, col, std::min(p.Width(), width_ - col), p.x, p.y});
      if (p.id == focus_) row.cursorCol = std::min(col + p.cursor, width_ - 1);
    }
  }

 private:
  // The word of a button named "Word N"; empty for any other name.
  static std::string NumberedWord(const MeaningNode& n) {
    size_t space = n.name.rfind(' ');
    if (space == std::string::npos || space + 1 >= n.name.size()) return "";
    for (size_t k = space + 1; k < n.name.size(); ++k)
      if (n.name[k] < '0' || n.name[k] > '9') return "";
    return n.name.substr(0, space);
  }

  void Clickable(Piece& p, const MeaningNode& n) const {
    p.id = n.id;
    p.x = (n.rect.x1 + n.rect.x2) / 2;
    p.y = (n.rect.y1 + n.rect.y2) / 2;
  }

  static Piece Indented(const Piece& p) {
    Piece out;
    out.Add(U' ', Look::kPlain);
    for (int k = 0; k < p.Width(); ++k) out.Add(p.text[k], p.looks[k]);
    out.id = p.id;
    out.x = p.x;
    out.y = p.y;
    out.cursor = p.cursor + 1;
    return out;
  }

  // Pieces in columns `half` wide, two blanks apart.
  void FlowColumns(const std::vector<Piece>& pieces, int half) {
    Row row = Blank();
    for (size_t h = 0; h < pieces.size(); ++h)
      Put(row, static_cast<int>(h) * (half + 2), pieces[h]);
    rows_.push_back(std::move(row));
  }

  // A piece longer than the row goes on over the next rows.
  void Wrapped(const Piece& p) {
    if (p.Width() <= width_) {
      Flow({p});
      return;
    }
    for (int at = 0; at < p.Width(); at += width_) {
      Piece part;
      for (int k = at; k < std::min(at + width_, p.Width()); ++k) part.Add(p.text[k], p.looks[k]);
      if (at == 0) {
        part.id = p.id;
        part.x = p.x;
        part.y = p.y;
      }
      Flow({part});
    }
  }

  int width_;
  uint32_t focus_;
  bool split_;
  std::vector<Row> rows_;
};

bool InTop(const MeaningNode& n) { return n.role != MeaningRole::kDialog && n.rect.y2 < kTopArea; }
bool InBottom(const MeaningNode& n) {
  return n.role != MeaningRole::kDialog && n.rect.y1 >= kBottomArea;
}

// The body's rows: the screen's own nodes while no dialog is open, else the
// newest dialog (the one that takes the input).
std::vector<Row> Body(const Meaning& m, uint32_t focus, int cols, bool split) {
  Builder b(cols, focus, split);
  const MeaningNode* dialog = NewestDialog(m);
  if (dialog) {
    b.Dialog(*dialog, dialog->question.empty() ? Look::kFrame : Look::kError);
  } else {
    std::vector<const MeaningNode*> skip;
    for (const MeaningNode& n : m.children)
      if (InTop(n) || InBottom(n)) skip.push_back(&n);
    b.Content(m.children, skip);
  }
  return std::move(b.Rows());
}

void Place(TextView& v, int at, Row& row) {
  if (at < 0 || at >= v.rows) return;
  for (int c = 0; c < v.cols && c < static_cast<int>(row.cells.size()); ++c)
    v.cells[at * v.cols + c] = row.cells[c];
  for (ViewPlace p : row.places) {
    // Only what lies on the grid can be clicked: a row wider than a tiny
    // terminal is cut at its edge.
    if (p.col < 0 || p.col >= v.cols) continue;
    p.width = std::min(p.width, v.cols - p.col);
    if (p.width <= 0) continue;
    p.row = at;
    v.places.push_back(p);
  }
  if (row.cursorCol >= 0 && row.cursorCol < v.cols) {
    v.cursorRow = at;
    v.cursorCol = row.cursorCol;
  }
}

}  // namespace

std::string TextView::Line(int row) const {
  std::string out;
  int end = cols;
  while (end > 0 && At(row, end - 1).ch == U' ') --end;
  for (int c = 0; c < end; ++c) AppendUtf8(out, At(row, c).ch);
  return out;
}

const ViewPlace* TextView::PlaceAt(int row, int col) const {
  for (const ViewPlace& p : places)
    if (p.row == row && col >= p.col && col < p.col + p.width) return &p;
  return nullptr;
}

TextView RenderView(const Meaning& m, uint32_t focus, const Notice& notice, int cols, int rows) {
  TextView v;
  v.cols = std::max(cols, 1);
  v.rows = std::max(rows, 1);
  v.cells.assign(static_cast<size_t>(v.cols * v.rows), ViewCell{});
  v.cursorRow = v.rows - 1;

  Builder frame(v.cols, focus, false);
  // The title line: the program and what the PC's title bar holds.
  {
    std::vector<Piece> pieces;
    Piece name;
    name.Add(U' ', Look::kTitle);
    name.Add(m.name, Look::kTitle);
    pieces.push_back(name);
    for (const MeaningNode* n : ReadingOrder(m.children)) {
      if (!InTop(*n)) continue;
      if (n->role == MeaningRole::kButton) {
        pieces.push_back(frame.Control(*n, n->name));
      } else if (!n->value.empty()) {
        Piece p;
        if (!n->name.empty()) p.Add(n->name + ": ", Look::kTitle);
        p.Add(n->value, Look::kTitle);
        pieces.push_back(p);
      }
    }
    frame.Flow(pieces, Look::kTitle);
  }
  std::vector<Row> title = std::move(frame.Rows());

  // The bottom: the announcement, the help bar, the status line with the
  // values beside it.
  Row noticeRow = frame.Blank();
  {
    Piece p;
    p.Add(notice.text, notice.urgent ? Look::kError : Look::kNotice);
    frame.Put(noticeRow, 0, p);
  }
  Row help = frame.Blank(), status = frame.Blank(Look::kStatus);
  {
    Piece left, right;
    for (const MeaningNode* n : ReadingOrder(m.children)) {
      if (!InBottom(*n)) continue;
      if (n->role == MeaningRole::kText && !n->value.empty()) {
        Piece p;
        p.Add((n->name.empty() ? "" : n->name + ": ") + n->value, Look::kHelp);
        frame.Put(help, 0, p);
      } else if (n->role == MeaningRole::kStatus) {
        left.Add(n->value, Look::kStatus);
      } else if (n->role == MeaningRole::kValue) {
        if (right.Width() > 0) right.Add("  ", Look::kStatus);
        right.Add(n->value, Look::kStatus);
      }
    }
    frame.Put(status, 0, left);
    frame.Put(status, std::max(v.cols - right.Width(), left.Width() + 1), right);
  }

  const int top = std::min<int>(static_cast<int>(title.size()), std::max(v.rows - 4, 1));
  const int bodyRows = std::max(v.rows - top - 3, 0);
  std::vector<Row> body = Body(m, focus, v.cols, false);
  if (static_cast<int>(body.size()) > bodyRows) body = Body(m, focus, v.cols, true);
  if (static_cast<int>(body.size()) > bodyRows)
    std::erase_if(body, [](const Row& r) { return r.optional; });
  // Rows that do not fit are scrolled so that the focus shows.
  int first = 0;
  for (size_t r = 0; r < body.size(); ++r)
    if (body[r].cursorCol >= 0) first = std::max(0, static_cast<int>(r) - bodyRows + 1);
  first = std::min(first, std::max(0, static_cast<int>(body.size()) - bodyRows));

  for (int r = 0; r < top; ++r) Place(v, r, title[r]);
  for (int r = 0; r < bodyRows && first + r < static_cast<int>(body.size()); ++r)
    Place(v, top + r, body[first + r]);
  if (v.rows >= 4) {
    Place(v, v.rows - 3, noticeRow);
    Place(v, v.rows - 2, help);
  }
  // The status line last: with no control focused the cursor stays here.
  int row = v.cursorRow, col = v.cursorCol;
  Place(v, v.rows - 1, status);
  if (focus == 0 || v.PlaceAt(row, col) == nullptr) {
    v.cursorRow = v.rows - 1;
    v.cursorCol = 0;
  } else {
    v.cursorRow = row;
    v.cursorCol = col;
  }
  return v;
}

std::vector<std::string> WrapLines(const std::string& text, int cols) {
  cols = std::max(cols, 1);
  std::vector<std::string> out;
  std::u32string rest = U32(text), line;
  auto flush = [&] {
    std::string utf8;
    for (char32_t c : line) AppendUtf8(utf8, c);
    out.push_back(std::move(utf8));
    line.clear();
  };
  size_t at = 0;
  while (at < rest.size()) {
    size_t end = rest.find(U' ', at);
    if (end == std::u32string::npos) end = rest.size();
    std::u32string word = rest.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.size() + 1 + word.size() > static_cast<size_t>(cols)) flush();
    while (word.size() > static_cast<size_t>(cols)) {
      if (!line.empty()) flush();
      line = word.substr(0, static_cast<size_t>(cols));
      word.erase(0, static_cast<size_t>(cols));
      flush();
    }
    if (!line.empty()) line.push_back(U' ');
    line += word;
  }
  if (!line.empty() || out.empty()) flush();
  return out;
}

// --- Writing -----------------------------------------------------------------

namespace {

const char* Sgr(Look look, ViewColours colours) {
  if (colours == ViewColours::kNone) {
    switch (look) {
      case Look::kTitle:
      case Look::kFocus:
        return "0;7";
      case Look::kField:
        return "0;4";
      default:
        return "0";
    }
  }
  switch (look) {
    case Look::kPlain:
      return "0";
    case Look::kTitle:
      return "0;30;46";
    case Look::kFrame:
      return "0;36";
    case Look::kButton:
      return "0;1";
    case Look::kFocus:
      return "0;30;43";
    case Look::kLink:
      return "0;33";
    case Look::kSelected:
      return "0;1;32";
    case Look::kField:
      return "0;30;47";
    case Look::kValue:
      return "0;1";
    case Look::kBar:
      return "0;32";
    case Look::kPeak:
      return "0;1;31";
    case Look::kNotice:
      return "0;1";
    case Look::kError:
      return "0;1;31";
    case Look::kHelp:
      return "0;36";
    case Look::kStatus:
      return "0;1";
  }
  return "0";
}

void Move(std::string& out, int row, int col) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "\x1b[%d;%dH", row + 1, col + 1);
  out += buf;
}

}  // namespace

std::string ViewWriter::Render(const TextView& view) {
  std::string out;
  bool all = !valid_ || view.cols != sent_.cols || view.rows != sent_.rows;
  if (all) out = "\x1b[?25l\x1b[0m\x1b[2J";
  bool drew = all;
  int atRow = -1, atCol = -1;
  const char* sgr = all ? "0" : nullptr;  // the terminal's attributes as written; null: unknown
  for (int r = 0; r < view.rows; ++r)
    for (int c = 0; c < view.cols; ++c) {
      const ViewCell& cell = view.At(r, c);
      if (all ? cell == ViewCell{} : cell == sent_.At(r, c)) continue;
      if (!drew) {
        out += "\x1b[?25l";
        drew = true;
      }
      if (atRow != r || atCol != c) Move(out, r, c);
      const char* want = Sgr(cell.look, colours_);
      if (!sgr || std::string_view(sgr) != want) {
        out += "\x1b[";
        out += want;
        out += 'm';
        sgr = want;
      }
      AppendUtf8(out, cell.ch);
      atRow = r;
      atCol = c + 1 < view.cols ? c + 1 : -1;
    }
  bool cursorMoved = all || view.cursorRow != sent_.cursorRow || view.cursorCol != sent_.cursorCol;
  if (sgr && std::string_view(sgr) != "0") out += "\x1b[0m";
  if (drew || cursorMoved) {
    Move(out, view.cursorRow, view.cursorCol);
    out += "\x1b[?25h";
  }
  sent_ = view;
  valid_ = true;
  return out;
}

}  // namespace host::terminal
