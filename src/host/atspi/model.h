// SPDX-License-Identifier: GPL-2.0-or-later
// The screen's meaning as a desktop screen reader's tree: the PC's
// semantics document read into accessible items (roles, names, states, the
// click point), in reading order, each with a key that stays the same from
// one tree to the next while its node lives. Knows nothing of ATK.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace host::atspi {

enum class Kind : uint8_t {
  kScreen,      // the frame's contents: the root of a tree
  kButton,      // push button
  kList,        // a list with rows to choose
  kListItem,    // one of its rows
  kEmptyList,   // a list without rows: a labelled group
  kTable,       // a table of rows under column headers
  kTableRow,    // one of its rows
  kTableCell,   // one cell of a row
  kLabel,       // a text that is read: a page, the keys' help, the logo
  kValue,       // a value with a name: the peak, the date, the file's name
  kStatus,      // the status line
  kTextField,   // a text field, with its caret while it is edited
  kDialog,      // a window of the program's
  kAlert,       // a yes/no question
  kScreenText,  // text mode: the whole text screen, row by row
  kHighlight,   // text mode: the highlighted entry (the menu's choice)
};

struct Item {
  std::string key;  // stable while the node lives
  Kind kind = Kind::kLabel;
  std::string name, description, text;  // UTF-8
  // Rectangle in picture pixels (640 x 480, or 720 x 400 in text mode),
  // both corners included.
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  bool selected = false, editing = false;
  int caret = -1;                    // characters before the caret while editing
  int row = -1, column = -1;         // a cell's place in its table
  std::vector<std::string> columns;  // a table's column headers
  std::vector<size_t> children;      // indexes into Tree::items, reading order
  size_t parent = 0;                 // index of the parent; the screen is its own
  // Whether a user can work it with a click at its middle.
  bool Clickable() const {
    return kind == Kind::kButton || kind == Kind::kListItem || kind == Kind::kTextField;
  }
  int MiddleX() const { return (x1 + x2) / 2; }
  int MiddleY() const { return (y1 + y2) / 2; }
};

struct Tree {
  std::vector<Item> items;        // items[0]: the screen
  std::string name;               // the screen's: the program's name
  bool text = false;              // text mode
  int width = 640, height = 480;  // the picture's size in pixels
  std::string focus;              // the key of the program's focus; empty: none
  const Item* Find(const std::string& key) const;
};

// The tree of a `semantics` document (SemanticsJson). A document that cannot
// be read gives an empty screen.
Tree ReadTree(const std::string& json);

// The sequence that puts nodes into reading order: top to bottom by lines,
// left to right within a line (a node whose middle lies within the line's
// first node's height), as the page orders its layer.
std::vector<size_t> ReadingOrder(const std::vector<Item>& items, std::vector<size_t> which);

// What a screen reader says of an item when it gets the focus: name, role
// and value, in German, for the window's own voice.
std::string Spoken(const Item& item);

}  // namespace host::atspi
