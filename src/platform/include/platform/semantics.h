// SPDX-License-Identifier: GPL-2.0-or-later
// The screen's meaning: what a program says a region of the screen is (a
// button and its job, a field and its value, a list and its selected row, a
// value, a table, a dialog, the status line). The PC keeps it as a tree next
// to the picture: a node goes when its region is painted over (a solid bar, a
// cleared text window) or restored away, and comes back when the region it
// was saved with is restored. Describing changes nothing on the screen.
//
// Rectangles include both corners: pixels in graphics mode, 1-based text
// columns and rows in text mode. Texts are CP437, like everything a program
// draws. A program describes a thing after it has drawn it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pc::semantics {

struct Rect {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// A row of a list: its rectangle and its text.
struct ListRow {
  Rect rect;
  std::string name;
};

// A row of a table: its rectangle and one text per column.
struct TableRow {
  Rect rect;
  std::vector<std::string> cells;
};

// The name of the whole screen (the program's name).
void Screen(std::string_view name);
// A window or dialog. Every other node lies in the newest dialog that holds
// its rectangle, or on the screen itself.
void Dialog(Rect r, std::string_view title);
// A yes/no question in a box of its own; announced at once.
void Question(Rect r, std::string_view question);
// Something to click: what it is called and what it does.
void Button(Rect r, std::string_view name, std::string_view action = {});
// A text field and the text it shows.
void Field(Rect r, std::string_view name, std::string_view value);
// The field that holds `r` (made when there is none) is being edited: its
// text, the cursor (characters left of it) and whether typing inserts.
void Edit(Rect r, std::string_view value, int cursor, bool insert);
// Editing the field that holds `r` ended; it shows `value`.
void EditEnd(Rect r, std::string_view value);
// A list and its visible rows; `selected` counts from 0, -1 for none.
void List(Rect r, std::string_view name, std::vector<ListRow> rows, int selected);
// A value the screen shows: a number, a setting, the date.
void Value(Rect r, std::string_view name, std::string_view value);
// Text that is read, not worked: a page of information, the keys' help.
void Text(Rect r, std::string_view name, std::string_view text);
// A table of rows under `columns`.
void Table(Rect r, std::string_view name, std::vector<std::string> columns,
           std::vector<TableRow> rows);
// The status line; a new text is announced, politely, or at once when it
// tells of an error.
void Status(Rect r, std::string_view text, bool error = false);
// The result of a computation, announced politely.
void Result(std::string_view text);

// The program saves the pixels of `r` in a store (`storeBytes` at
// `storeOffset`), and puts them back: the meaning under `r` goes and comes
// back with them.
void SaveRegion(Rect r, unsigned storeOffset, unsigned storeBytes);
void RestoreRegion(Rect r, unsigned storeOffset, unsigned storeBytes);

}  // namespace pc::semantics
