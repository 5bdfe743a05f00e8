// SPDX-License-Identifier: GPL-2.0-or-later
// The screen's meaning read into a screen reader's tree: roles, names, the
// table's headers and cells, states, keys, the focus and reading order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/atspi/model.h"

namespace {

using host::atspi::Item;
using host::atspi::Kind;
using host::atspi::ReadTree;
using host::atspi::Tree;

// A dialog whose nodes were described out of reading order, with a table,
// a list, a field being edited, a button and a value.
const char* kDialog = R"({"role": "screen", "name": "ZECHOMAT", "mode": "graphics",
 "rect": [0, 0, 639, 479], "focus": 9,
 "children": [
  {"id": 1, "role": "button", "name": "Laden", "value": "", "rect": [45, 30, 75, 60], "action": "Daten laden", "children": []},
  {"id": 2, "role": "dialog", "name": "LADEN", "value": "", "rect": [100, 155, 370, 400], "children": [
   {"id": 3, "role": "value", "name": "Höchstwert in Promille", "value": "2,40", "rect": [300, 200, 360, 230], "children": []},
   {"id": 4, "role": "button", "name": "Schließen", "value": "", "rect": [105, 157, 130, 173], "action": "Schließen", "children": []},
   {"id": 5, "role": "table", "name": "Verlauf", "value": "", "rect": [110, 250, 300, 300], "columns": ["Stunde", "Promille"], "children": [
    {"id": 6, "role": "row", "name": "1", "value": "", "rect": [110, 250, 130, 300], "cells": ["1", "0,50"], "children": []},
    {"id": 7, "role": "row", "name": "2", "value": "", "rect": [131, 250, 150, 300], "cells": ["2", "0,35"], "children": []}]},
   {"id": 8, "role": "list", "name": "Dateien", "value": "B.ZEC", "rect": [110, 310, 275, 340], "children": [
    {"id": 10, "role": "option", "name": "A.ZEC", "value": "", "rect": [120, 310, 223, 320], "selected": false, "children": []},
    {"id": 9, "role": "option", "name": "B.ZEC", "value": "", "rect": [120, 321, 223, 331], "selected": true, "children": []}]},
   {"id": 11, "role": "textbox", "name": "Dateiname", "value": "MUST", "rect": [110, 375, 270, 390], "editing": true, "cursor": 4, "insert": true, "children": []}]}]})";

std::vector<std::string> Keys(const Tree& t, const Item& parent) {
  std::vector<std::string> out;
  for (size_t i : parent.children) out.push_back(t.items[i].key);
  return out;
}

TEST(AtspiModel, ADialogsNodesBecomeItemsInReadingOrder) {
  Tree t = ReadTree(kDialog);
  ASSERT_FALSE(t.items.empty());
  EXPECT_EQ(t.name, "ZECHOMAT");
  EXPECT_EQ(t.focus, "n9");
  EXPECT_EQ(Keys(t, t.items[0]), (std::vector<std::string>{"n1", "n2"}));
  const Item* dialog = t.Find("n2");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->kind, Kind::kDialog);
  EXPECT_EQ(Keys(t, *dialog), (std::vector<std::string>{"n4", "n3", "n5", "n8", "n11"}));

  struct Case {
    const char* key;
    Kind kind;
    const char* name;
    const char* description;
    const char* text;
  } cases[] = {
      {"n1", Kind::kButton, "Laden", "Daten laden", ""},
      {"n4", Kind::kButton, "Schließen", "", ""},  // a job that only repeats the name
      {"n3", Kind::kValue, "Höchstwert in Promille", "", "2,40"},
      {"n8", Kind::kList, "Dateien", "", "B.ZEC"},
      {"n11", Kind::kTextField, "Dateiname", "", "MUST"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const Item* item = t.Find(c.key);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->kind, c.kind);
    EXPECT_EQ(item->name, c.name);
    EXPECT_EQ(item->description, c.description);
    EXPECT_EQ(item->text, c.text);
    EXPECT_EQ(&t.items[item->parent], c.key == std::string("n1") ? &t.items[0] : dialog);
  }
  const Item* field = t.Find("n11");
  EXPECT_TRUE(field->editing);
  EXPECT_EQ(field->caret, 4);
  EXPECT_TRUE(field->Clickable());
  EXPECT_EQ(field->MiddleX(), 190);
  EXPECT_EQ(field->MiddleY(), 382);
}

TEST(AtspiModel, AListKeepsItsRowsOrderAndTheirSelection) {
  Tree t = ReadTree(kDialog);
  const Item* list = t.Find("n8");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(Keys(t, *list), (std::vector<std::string>{"n10", "n9"}));
  EXPECT_FALSE(t.Find("n10")->selected);
  EXPECT_TRUE(t.Find("n9")->selected);
  EXPECT_EQ(t.Find("n9")->kind, Kind::kListItem);
}

TEST(AtspiModel, ATableHasAHeaderRowThenItsRowsOfCells) {
  Tree t = ReadTree(kDialog);
  const Item* table = t.Find("n5");
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->columns, (std::vector<std::string>{"Stunde", "Promille"}));
  EXPECT_EQ(Keys(t, *table), (std::vector<std::string>{"n5/h", "n6", "n7"}));
  const Item& header = *t.Find("n5/h");
  EXPECT_EQ(header.row, -1);
  EXPECT_EQ(Keys(t, header), (std::vector<std::string>{"n5/h0", "n5/h1"}));
  EXPECT_EQ(t.Find("n5/h1")->text, "Promille");
  const Item& second = *t.Find("n7");
  EXPECT_EQ(second.row, 1);
  EXPECT_EQ(Keys(t, second), (std::vector<std::string>{"n7/0", "n7/1"}));
  const Item& cell = *t.Find("n7/1");
  EXPECT_EQ(cell.kind, Kind::kTableCell);
  EXPECT_EQ(cell.text, "0,35");
  EXPECT_EQ(cell.row, 1);
  EXPECT_EQ(cell.column, 1);
}

TEST(AtspiModel, TheTextScreenIsOneTextAndItsHighlightHasTheFocus) {
  std::string rows = "[";
  for (int r = 1; r <= 25; ++r) {
    std::string row = r == 7 ? "   PROGRAMM INSTALLIEREN" : r == 8 ? "   DOKUMENTATION" : "";
    rows += (r > 1 ? ", \"" : "\"") + row + std::string(80 - row.size(), ' ') + "\"";
  }
  rows += "]";
  Tree t =
      ReadTree(R"({"role": "screen", "name": "INSTALL", "mode": "text", "rect": [1, 1, 80, 25],
    "focus": null, "cursor": {"col": 1, "row": 1, "visible": false}, "rows": )" +
               rows +
               R"(, "highlight": {"row": 7, "col1": 4, "col2": 24, "text": "PROGRAMM INSTALLIEREN"},
    "field": null, "children": [
     {"id": 3, "role": "status", "name": "", "value": "BITTE WARTEN", "rect": [16, 16, 64, 16], "children": []}]})");
  EXPECT_TRUE(t.text);
  EXPECT_EQ(t.width, 720);
  const Item* text = t.Find("rows");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text, "\n\n\n\n\n\n   PROGRAMM INSTALLIEREN\n   DOKUMENTATION");
  EXPECT_EQ(t.focus, "highlight");
  const Item* h = t.Find("highlight");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->name, "PROGRAMM INSTALLIEREN");
  // Cells are 9 x 16 pixels of the 720 x 400 picture.
  EXPECT_EQ(h->x1, 27);
  EXPECT_EQ(h->x2, 215);
  EXPECT_EQ(h->y1, 96);
  EXPECT_EQ(h->y2, 111);
  const Item* status = t.Find("n3");
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(status->kind, Kind::kStatus);
  EXPECT_EQ(status->y1, 240);
}

TEST(AtspiModel, ADocumentThatCannotBeReadIsAnEmptyScreen) {
  for (const char* bad : {"", "{", "[1, 2]", "{\"children\": 5}"}) {
    SCOPED_TRACE(bad);
    Tree t = ReadTree(bad);
    ASSERT_EQ(t.items.size(), 1u);
    EXPECT_EQ(t.items[0].kind, Kind::kScreen);
    EXPECT_TRUE(t.items[0].children.empty());
    EXPECT_TRUE(t.focus.empty());
  }
}

TEST(AtspiModel, WhatTheVoiceSaysOfTheFocus) {
  Tree t = ReadTree(kDialog);
  struct Case {
    const char* key;
    const char* said;
  } cases[] = {
      {"n1", "Laden, Schalter"}, {"n9", "B.ZEC, gewählt"},
      {"n10", "A.ZEC"},          {"n11", "Dateiname, Eingabefeld, MUST"},
      {"n2", "LADEN, Fenster"},  {"n3", "Höchstwert in Promille, 2,40"},
  };
  for (const Case& c : cases) EXPECT_EQ(host::atspi::Spoken(*t.Find(c.key)), c.said) << c.key;
}

}  // namespace
