// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/navigator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/meaning.h"

namespace {

using host::Activation;
using host::Meaning;
using host::MeaningNode;
using host::MeaningRole;
using host::Navigator;

MeaningNode Node(uint32_t id, MeaningRole role, std::string name, host::MeaningRect rect,
                 std::vector<MeaningNode> children = {}) {
  MeaningNode n;
  n.id = id;
  n.role = role;
  n.name = std::move(name);
  n.rect = rect;
  n.children = std::move(children);
  return n;
}

MeaningNode Button(uint32_t id, std::string name, host::MeaningRect rect, std::string action) {
  MeaningNode n = Node(id, MeaningRole::kButton, std::move(name), rect);
  n.action = std::move(action);
  return n;
}

// ZECHOMAT's main screen as the PC describes it, in the order it is described.
std::vector<MeaningNode> MainScreen() {
  return {Button(1, "Schließen", {5, 2, 30, 18}, "Programm beenden"),
          Button(2, "Beenden", {10, 30, 40, 60}, "Programm beenden"),
          Button(3, "Laden", {45, 30, 75, 60}, "Daten laden"),
          Button(4, "Speichern", {80, 30, 110, 60}, "Daten speichern"),
          Button(7, "Blutalkohol", {200, 30, 230, 60}, "Blutalkoholkonzentration ermitteln"),
          Button(8, "Rechner", {235, 30, 265, 60}, "Taschenrechner"),
          Node(10, MeaningRole::kValue, "Datum", {500, 460, 639, 479}),
          Node(12, MeaningRole::kValue, "Datei", {508, 0, 639, 20})};
}

Meaning Screen(std::vector<MeaningNode> children, uint32_t focus = 0) {
  Meaning m;
  m.name = "ZECHOMAT";
  m.rect = {0, 0, 639, 479};
  m.focus = focus;
  m.children = std::move(children);
  return m;
}

// The file list over the main screen; `selected` counts from 0.
Meaning WithFileList(int selected, bool editing = false) {
  std::vector<MeaningNode> rows;
  for (int i = 0; i < 3; ++i) {
    MeaningNode o = Node(22 + i, MeaningRole::kOption, "MUSTER" + std::to_string(i + 1) + ".ZEC",
                         {120, 224 + 16 * i, 223, 239 + 16 * i});
    o.selected = i == selected;
    rows.push_back(o);
  }
  MeaningNode field = Node(20, MeaningRole::kTextbox, "Dateiname", {110, 375, 270, 390});
  field.editing = editing;
  std::vector<MeaningNode> screen = MainScreen();
  screen.push_back(Node(15, MeaningRole::kDialog, "LADEN", {100, 155, 370, 400},
                        {Button(16, "Schließen", {105, 157, 130, 173}, "Fenster schließen"),
                         Button(19, "Laden", {330, 360, 360, 390}, "Gewählte Datei laden"), field,
                         Node(21, MeaningRole::kList, "Dateien", {110, 218, 275, 340}, rows)}));
  return Screen(screen, editing ? 20 : 22 + selected);
}

std::string Names(const Navigator& nav) {
  std::string out;
  for (const host::Control& c : nav.Controls()) out += (out.empty() ? "" : "|") + c.name;
  return out;
}

std::string FocusName(const Navigator& nav) { return nav.Focused() ? nav.Focused()->name : "none"; }

TEST(Meaning, ParsesThePcsDocumentAndRefusesOthers) {
  Meaning m;
  for (const char* bad : {"", "garbage", "[1, 2]", "{\"role\": \"button\"}"})
    EXPECT_FALSE(host::ParseMeaning(bad, m)) << bad;
  ASSERT_TRUE(host::ParseMeaning(
      R"({"role": "screen", "name": "ZECHOMAT", "mode": "graphics", "rect": [0, 0, 639, 479],
          "focus": 20, "children": [
          {"id": 15, "role": "dialog", "name": "LADEN", "value": "", "rect": [100, 155, 370, 400],
           "children": [{"id": 20, "role": "textbox", "name": "Dateiname", "value": "MUS",
                         "rect": [110, 375, 270, 390], "editing": true, "cursor": 3,
                         "insert": false, "children": []},
                        {"id": 30, "role": "table", "name": "T", "value": "", "rect": [1, 2, 3, 4],
                         "columns": ["Stunde", "Promille"], "children": [
                           {"id": 31, "role": "row", "name": "1", "value": "",
                            "rect": [1, 2, 3, 4], "cells": ["1", "0,96"], "children": []}]},
                        {"id": 32, "role": "gadget", "name": "?", "rect": [0, 0, 0, 0]}]}]})",
      m));
  EXPECT_EQ(m.name, "ZECHOMAT");
  EXPECT_FALSE(m.text);
  EXPECT_EQ(m.focus, 20u);
  ASSERT_EQ(m.children.size(), 1u);
  const MeaningNode& dialog = m.children[0];
  ASSERT_EQ(dialog.children.size(), 2u);  // the unknown role is left out
  const MeaningNode& field = dialog.children[0];
  EXPECT_EQ(field.role, MeaningRole::kTextbox);
  EXPECT_EQ(field.value, "MUS");
  EXPECT_TRUE(field.editing);
  EXPECT_EQ(field.cursor, 3);
  EXPECT_EQ(field.rect, (host::MeaningRect{110, 375, 270, 390}));
  EXPECT_EQ(dialog.children[1].columns, (std::vector<std::string>{"Stunde", "Promille"}));
  EXPECT_EQ(dialog.children[1].children[0].cells, (std::vector<std::string>{"1", "0,96"}));

  ASSERT_TRUE(host::ParseMeaning(
      R"({"role": "screen", "name": "INSTALL", "mode": "text", "rect": [1, 1, 80, 25],
          "focus": null, "rows": ["a", "b"], "children": []})",
      m));
  EXPECT_TRUE(m.text);
  EXPECT_EQ(m.focus, 0u);
  EXPECT_EQ(m.rows.size(), 2u);
}

// Tab goes through the toolbar in reading order, round the ends; the focus
// starts on the first control that does not end the program.
TEST(Navigator, TabsThroughTheControlsInReadingOrder) {
  Navigator nav;
  EXPECT_TRUE(nav.Update(Screen(MainScreen())));
  // The close box lies above the toolbar; values are read, not tabbed to.
  EXPECT_EQ(Names(nav), "Schließen|Beenden|Laden|Speichern|Blutalkohol|Rechner");
  EXPECT_EQ(FocusName(nav), "Laden");
  EXPECT_TRUE(nav.Next());
  EXPECT_EQ(FocusName(nav), "Speichern");
  EXPECT_TRUE(nav.Next());
  EXPECT_TRUE(nav.Next());
  EXPECT_EQ(FocusName(nav), "Rechner");
  EXPECT_TRUE(nav.Next());
  EXPECT_EQ(FocusName(nav), "Schließen");
  EXPECT_TRUE(nav.Previous());
  EXPECT_EQ(FocusName(nav), "Rechner");
  // The same screen again moves nothing and tells of no change.
  EXPECT_FALSE(nav.Update(Screen(MainScreen())));
  EXPECT_EQ(FocusName(nav), "Rechner");

  EXPECT_TRUE(nav.FocusAt(60, 45));
  EXPECT_EQ(FocusName(nav), "Laden");
  EXPECT_FALSE(nav.FocusAt(400, 400));
  EXPECT_EQ(FocusName(nav), "Laden");

  Navigator empty;
  EXPECT_FALSE(empty.Update(Screen({})));
  EXPECT_EQ(empty.Focused(), nullptr);
  EXPECT_FALSE(empty.Next());
  EXPECT_EQ(empty.Activate().kind, Activation::kNothing);
}

TEST(Navigator, ActivatingGivesTheClickOrTheTyping) {
  struct Case {
    const char* what;
    Meaning meaning;
    int tabs;  // from the first focus
    Activation::Kind kind;
    int x, y;
    std::vector<std::string> keys;
  };
  Meaning text = WithFileList(0);
  text.text = true;
  MeaningNode question =
      Node(40, MeaningRole::kDialog, "VERZEICHNIS NEU ANLEGEN", {20, 12, 60, 12});
  question.question = "VERZEICHNIS NEU ANLEGEN";
  Meaning install;
  install.text = true;
  install.children = {question};
  Meaning unselected = WithFileList(-1);
  unselected.focus = 15;
  const Case cases[] = {
      {"a button, at its middle", Screen(MainScreen()), 0, Activation::kClick, 60, 45, {}},
      {"the selected row: the program's Enter", WithFileList(1), 0, Activation::kNothing, 0, 0, {}},
      {"a list with no selection: its first row clicked",
       unselected,
       0,
       Activation::kClick,
       171,
       231,
       {}},
      {"a field not edited: clicked", WithFileList(0), 1, Activation::kClick, 190, 382, {}},
      {"a field being edited: typed into", WithFileList(0, true), 0, Activation::kType, 0, 0, {}},
      {"the text screen: no pointer", text, 1, Activation::kNothing, 0, 0, {}},
      {"a question of the text screen: J", install, 0, Activation::kKeys, 0, 0, {"J"}},
      {"a question of the text screen: N", install, 1, Activation::kKeys, 0, 0, {"N"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Navigator nav;
    nav.Update(c.meaning);
    for (int i = 0; i < c.tabs; ++i) nav.Next();
    Activation a = nav.Activate();
    EXPECT_EQ(a.kind, c.kind);
    if (a.kind == Activation::kClick) {
      EXPECT_EQ(a.x, c.x);
      EXPECT_EQ(a.y, c.y);
    }
    EXPECT_EQ(a.keys, c.keys);
  }
}

// The load dialog opens from the toolbar: the focus goes to its selected
// row, follows the selection and the field being edited, and goes back to
// the toolbar's button when the dialog closes.
TEST(Navigator, FollowsTheProgramAndGoesBackToTheOpener) {
  Navigator nav;
  nav.Update(Screen(MainScreen()));
  ASSERT_EQ(FocusName(nav), "Laden");

  EXPECT_TRUE(nav.Update(WithFileList(0)));
  EXPECT_EQ(Names(nav), "Schließen|MUSTER1.ZEC|Dateiname|Laden");  // the dialog's only
  EXPECT_EQ(FocusName(nav), "MUSTER1.ZEC");
  EXPECT_EQ(nav.Focused()->list, "Dateien");

  EXPECT_TRUE(nav.Update(WithFileList(2)));
  EXPECT_EQ(FocusName(nav), "MUSTER3.ZEC");
  EXPECT_TRUE(nav.Update(WithFileList(2, true)));
  EXPECT_EQ(FocusName(nav), "Dateiname");
  EXPECT_TRUE(nav.Focused()->editing);

  // The user goes to the dialog's button; the program's focus stays put.
  nav.Update(WithFileList(1));
  ASSERT_EQ(FocusName(nav), "MUSTER2.ZEC");
  nav.Next();
  nav.Next();
  ASSERT_EQ(FocusName(nav), "Laden");
  EXPECT_EQ(nav.Focused()->id, 19u);
  EXPECT_FALSE(nav.Update(WithFileList(1)));
  EXPECT_EQ(nav.Focused()->id, 19u);

  EXPECT_TRUE(nav.Update(Screen(MainScreen())));
  EXPECT_EQ(nav.Focused()->id, 3u);  // the toolbar's Laden, which opened it
}

// Dialogs over dialogs, and one the program took away for a moment (the
// calculator painted over the blood-alcohol window): each close goes back
// to its own opener. Where the opener is gone, the focus goes to the first
// control that neither ends the program nor closes the window.
TEST(Navigator, ClosedDialogsGiveTheFocusBackAndNeverToTheQuitButton) {
  MeaningNode bac =
      Node(30, MeaningRole::kDialog, "BLUTALKOHOLKONZENTRATION / ZEIT", {10, 120, 630, 430},
           {Button(31, "Schließen", {15, 122, 40, 138}, "Fenster schließen"),
            Button(32, "Bier", {400, 150, 430, 180}, "Bier"),
            Button(35, "Rechner", {515, 150, 545, 180}, "Taschenrechner"),
            Button(36, "Zurücksetzen", {550, 150, 580, 180}, "Zurücksetzen")});
  MeaningNode question =
      Node(50, MeaningRole::kDialog, "ALLE DATEN ZURÜCKSETZEN", {170, 200, 470, 260},
           {Button(51, "Ja", {180, 235, 280, 250}, "Mit Ja antworten"),
            Button(52, "Nein", {360, 235, 460, 250}, "Mit Nein antworten")});
  question.question = question.name;
  MeaningNode calculator =
      Node(60, MeaningRole::kDialog, "Taschenrechner", {105, 150, 270, 365},
           {Button(61, "Aus", {120, 210, 185, 225}, "Taschenrechner ausschalten"),
            Button(62, "Rücktaste", {190, 210, 255, 225}, "Letzte Ziffer löschen")});
  auto with = [](std::vector<MeaningNode> dialogs, uint32_t focus) {
    std::vector<MeaningNode> nodes = MainScreen();
    nodes.insert(nodes.end(), dialogs.begin(), dialogs.end());
    return Screen(nodes, focus);
  };

  Navigator nav;
  nav.Update(with({}, 0));
  nav.FocusAt(215, 45);
  ASSERT_EQ(FocusName(nav), "Blutalkohol");
  nav.Update(with({bac}, 30));
  EXPECT_EQ(FocusName(nav), "Bier");  // not the close box
  nav.FocusAt(565, 165);
  nav.Update(with({bac, question}, 50));
  EXPECT_EQ(FocusName(nav), "Ja");
  nav.Next();
  nav.Update(with({bac}, 30));
  EXPECT_EQ(FocusName(nav), "Zurücksetzen");

  nav.Previous();
  ASSERT_EQ(FocusName(nav), "Rechner");
  nav.Update(with({calculator}, 60));      // the window is painted over
  EXPECT_EQ(FocusName(nav), "Rücktaste");  // not the switch that closes it
  nav.Update(with({bac}, 30));             // and given back
  EXPECT_EQ(nav.Focused()->id, 35u);

  nav.Update(with({}, 0));
  EXPECT_EQ(FocusName(nav), "Blutalkohol");

  // A dialog opened before the navigator saw the screen has no opener.
  Navigator late;
  late.Update(with({bac}, 30));
  late.Update(with({}, 0));
  EXPECT_EQ(FocusName(late), "Laden");
}

}  // namespace
