// SPDX-License-Identifier: GPL-2.0-or-later
// The screen's meaning as the PC keeps it: which paints take a node away,
// what a restored region brings back, what a description replaces, and what
// the PC reads of a text screen by itself.
#include "platform/semantics.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/bios.h"
#include "platform/cp437.h"
#include "platform/crt.h"
#include "platform/graph.h"
#include "platform/host.h"
#include "platform/memory.h"
#include "support/pc.h"

namespace {

namespace sem = pc::semantics;
namespace g = pc::graph;
using nlohmann::json;

json Tree() { return json::parse(pc::SemanticsJson()); }

// The names of the screen's nodes and, after a '>', of each dialog's, in order.
std::string Names(const json& tree = Tree()) {
  std::string out;
  for (const json& n : tree["children"]) {
    out += (out.empty() ? "" : " ") + n["name"].get<std::string>();
    if (n["role"] != "dialog") continue;
    for (const json& c : n["children"]) out += ">" + c["name"].get<std::string>();
  }
  return out;
}

void Bar(sem::Rect r) {
  g::SetFillStyle(g::SolidFill, 1);
  g::Bar(r.x1, r.y1, r.x2, r.y2);
}

class SemanticsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(testing_support::PowerOnInGraphics()); }
};

// A bar takes away every node it touches but those it lies strictly inside.
TEST_F(SemanticsTest, ABarTakesAwayWhatItTouchesButNotWhatHoldsIt) {
  struct Case {
    sem::Rect bar;
    bool stays;
  } cases[] = {
      {{10, 10, 20, 20}, false},  // the node itself
      {{0, 0, 100, 100}, false},  // over all of it
      {{15, 15, 40, 40}, false},  // over its corner
      {{12, 12, 18, 18}, true},   // inside it
      {{10, 12, 18, 18}, true},   // inside, against its left edge
      {{21, 10, 30, 20}, true},   // beside it
      {{10, 21, 20, 30}, true},   // below it
  };
  for (const Case& c : cases) {
    g::CloseGraph();
    ASSERT_TRUE(testing_support::PowerOnInGraphics());
    sem::Button({10, 10, 20, 20}, "Knopf");
    Bar(c.bar);
    EXPECT_EQ(Names(), c.stays ? "Knopf" : "")
        << c.bar.x1 << "," << c.bar.y1 << "-" << c.bar.x2 << "," << c.bar.y2;
  }
}

// A dialog holds what lies in it; drawing inside it keeps it and takes away
// only the controls drawn over; a bar over part of it takes it all.
TEST_F(SemanticsTest, ADialogHoldsItsControlsAndGoesWithThem) {
  sem::Value({0, 460, 499, 479}, "Zeile", "");
  sem::Dialog({100, 100, 300, 300}, "FENSTER");
  sem::Button({110, 110, 140, 140}, "Eins");
  sem::Button({150, 110, 180, 140}, "Zwei");
  sem::Value({100, 0, 200, 20}, "Oben", "1");  // outside the dialog: on the screen
  EXPECT_EQ(Names(), "Zeile FENSTER>Eins>Zwei Oben");
  Bar({145, 105, 200, 145});
  EXPECT_EQ(Names(), "Zeile FENSTER>Eins Oben");
  Bar({50, 50, 150, 150});
  EXPECT_EQ(Names(), "Zeile Oben");
}

// Describing a thing of the same role and place again replaces it and keeps
// its number; a dialog keeps its contents.
TEST_F(SemanticsTest, ADescriptionReplacesTheSameThingInItsPlace) {
  sem::Dialog({100, 100, 300, 300}, "FENSTER");
  sem::Value({110, 110, 140, 140}, "Zahl", "1");
  const json before = Tree();
  sem::Value({110, 110, 140, 140}, "Zahl", "2");
  sem::Dialog({100, 100, 300, 300}, "FENSTER");
  const json after = Tree();
  ASSERT_EQ(after["children"].size(), 1u);
  const json& value = after["children"][0]["children"][0];
  EXPECT_EQ(value["value"], "2");
  EXPECT_EQ(value["id"], before["children"][0]["children"][0]["id"]);
  EXPECT_EQ(pc::TakeAnnouncements().size(), 1u);  // the dialog, once
}

// A region restored brings back what was there when it was saved, each in its
// place, and takes away what was drawn into it since; a store written over
// by a later save brings nothing back.
TEST_F(SemanticsTest, ARestoredRegionBringsBackWhatItHeld) {
  sem::Button({10, 30, 40, 60}, "A");
  sem::Button({45, 30, 75, 60}, "B");
  sem::Button({80, 30, 110, 60}, "C");
  sem::SaveRegion({41, 0, 199, 199}, 0xA000, 32000);
  Bar({41, 0, 199, 199});
  sem::Dialog({41, 0, 199, 199}, "DARÜBER"_cp.view());  // CP437, as a program draws it
  EXPECT_EQ(Names(), "A DARÜBER");
  sem::RestoreRegion({41, 0, 199, 199}, 0xA000, 32000);
  EXPECT_EQ(Names(), "A B C");

  sem::SaveRegion({41, 0, 199, 199}, 0xA000, 32000);
  sem::SaveRegion({0, 300, 10, 310}, 0xA100, 100);  // inside the first store
  Bar({41, 0, 199, 199});
  sem::RestoreRegion({41, 0, 199, 199}, 0xA000, 32000);
  EXPECT_EQ(Names(), "A");
}

// The focus: the field being edited, else the selected row of a list in the
// newest dialog, else that dialog, else nothing.
TEST_F(SemanticsTest, TheFocusFollowsTheProgramsOwn) {
  EXPECT_TRUE(Tree()["focus"].is_null());
  sem::Dialog({100, 100, 300, 300}, "LISTE");
  const json dialog = Tree()["children"][0];
  EXPECT_EQ(Tree()["focus"], dialog["id"]);
  sem::List({110, 110, 200, 200}, "Dateien",
            {{{110, 110, 200, 120}, "A"}, {{110, 121, 200, 130}, "B"}}, 1);
  const json list = Tree()["children"][0]["children"][0];
  EXPECT_EQ(list["value"], "B");
  EXPECT_EQ(Tree()["focus"], list["children"][1]["id"]);
  sem::Field({110, 250, 290, 260}, "Name", "");
  sem::Edit({150, 252, 214, 258}, "AB", 2, false);
  const json field = Tree()["children"][0]["children"][1];
  EXPECT_EQ(field["value"], "AB");
  EXPECT_EQ(Tree()["focus"], field["id"]);
  sem::EditEnd({150, 252, 214, 258}, "AB");
  EXPECT_EQ(Tree()["focus"], list["children"][1]["id"]);
}

// A status text is news once: a redraw of the same text is not announced,
// a new one is, an error at once. The line drawn anew stays the same node,
// so that a redraw of the same text leaves the tree as it was.
TEST_F(SemanticsTest, AStatusTextIsAnnouncedWhenItIsNew) {
  const sem::Rect field{0, 460, 499, 479};
  std::vector<std::string> trees;
  for (const char* text : {"EINS", "EINS", "", "EINS", "ZWEI"}) {
    Bar(field);
    sem::Status(field, text);
    trees.push_back(pc::SemanticsJson());
  }
  EXPECT_EQ(trees[1], trees[0]);
  EXPECT_EQ(Tree()["children"][0]["id"], json::parse(trees[0])["children"][0]["id"]);
  Bar(field);
  sem::Status(field, "FEHLER: X", true);
  std::vector<std::string> heard;
  for (const auto& a : pc::TakeAnnouncements())
    heard.push_back(a.kind + " " + a.live + " " + a.text);
  EXPECT_EQ(heard, (std::vector<std::string>{"status polite EINS", "status polite EINS",
                                             "status polite ZWEI", "error assertive FEHLER: X"}));
}

// A mode set starts the meaning anew.
TEST_F(SemanticsTest, AModeSetEmptiesTheTree) {
  sem::Button({10, 10, 20, 20}, "Knopf");
  g::CloseGraph();
  EXPECT_EQ(Tree()["mode"], "text");
  EXPECT_EQ(Names(), "");
}

// In text mode the PC reads the rows, the bar that stands out of its box and
// the field under the cursor by itself; a cleared window takes away what the
// program described in it.
TEST(SemanticsText, TheTextScreenIsReadAsItStands) {
  pc::PowerOn(pc::Config{}, {});
  namespace crt = pc::crt;
  crt::Init();
  crt::Window(1, 1, 80, 25);
  crt::TextBackground(1);
  crt::ClrScr();
  crt::Window(10, 5, 50, 15);
  crt::TextBackground(7);
  crt::TextColor(0);
  crt::ClrScr();
  crt::GotoXY(3, 3);
  crt::Write("ERSTE ZEILE");
  crt::GotoXY(3, 4);
  crt::TextBackground(1);
  crt::Write("  GEWAEHLT  ");  // a bar of another background inside the box
  crt::TextBackground(4);
  crt::GotoXY(3, 6);
  crt::Write("C:\\PFAD     ");
  crt::GotoXY(10, 6);
  pc::bios::SetCursorShape(0x0708);
  sem::List({12, 8, 23, 8}, "Menü"_cp.view(), {{{12, 8, 23, 8}, "Gewählt"_cp.str()}}, 0);

  json tree = Tree();
  EXPECT_EQ(tree["mode"], "text");
  EXPECT_EQ(tree["rows"][6], "           ERSTE ZEILE");
  EXPECT_EQ(tree["highlight"]["text"], "GEWAEHLT");
  EXPECT_EQ(tree["highlight"]["row"], 8);
  EXPECT_EQ(tree["field"]["value"], "C:\\PFAD");
  EXPECT_EQ(tree["field"]["col1"], 12);
  EXPECT_EQ(tree["field"]["col2"], 23);
  EXPECT_EQ(tree["cursor"]["col"], 19);
  EXPECT_EQ(tree["cursor"]["visible"], true);
  EXPECT_EQ(Names(tree), "Menü");

  crt::ClrScr();
  EXPECT_EQ(Names(), "");
}

}  // namespace
