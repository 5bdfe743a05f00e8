// SPDX-License-Identifier: GPL-2.0-or-later
// The help bar, the status field, the yes/no dialog and EraseCells.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/graph.h"
#include "host/attach.h"
#include "platform/host.h"
#include "platform/mouse_host.h"
#include "platform/trace.h"
#include "support/headless.h"
#include "support/pc.h"
#include "support/trace.h"
#include "toolkit/mouse.h"
#include "zechomat/screen_test.h"
#include "zechomat/shell/status.h"

namespace g = pc::graph;

namespace {

using Text = screen_test::DrawnText;

class StatusTest : public testing::Test {
 protected:
  void SetUp() override {
    host::Settings s;
    ASSERT_TRUE(testing_support::PowerOnInGraphics(s));
    MouseReset();
    MouseShow();
    dir_ = testing_support::TempDir("shell_status");
    testing_support::OpenTrace(dir_ + "/trace.jsonl");
  }
  void TearDown() override {
    pc::SetHost(nullptr);
    pc::trace::Close();
  }

  // The texts drawn so far in `colour` (all colours when -1); the trace starts afresh.
  std::vector<Text> Texts(int colour = -1) {
    pc::trace::Close();
    std::vector<Text> out;
    for (const Text& t : screen_test::TracedTexts(dir_ + "/trace.jsonl"))
      if (colour < 0 || t.colour == colour) out.push_back(t);
    testing_support::OpenTrace(dir_ + "/trace.jsonl");
    return out;
  }

  // Asks `question` under `script`; the dialog must have answered when the script ends.
  bool Ask(const std::string& script, const std::string& question = "ALLE DATEN ZURÜCKSETZEN") {
    bool answer = false;
    bool answered = screen_test::RunsToEnd(script + "wait 100\n", [&] {
      MouseHide();
      answer = AskYesNo(pc::Cp437FromUtf8(question));
      MouseShow();
    });
    if (!answered) ADD_FAILURE() << "no answer";
    return answer;
  }

  std::string dir_;
};

TEST_F(StatusTest, HelpBarSlotTexts) {
  struct Case {
    const char* code;
    std::vector<std::string> slots;
  } cases[] = {
      {"R LS", {"CTRL-R RECHNER", "", "CTRL-L LADEN", "CTRL-S SPEICHERN"}},
      {"1EKP", {"F10 INDEX", "CTRL-E EDIT", "CTRL-K KALENDER", "CTRL-D DRUCKEN"}},
      {"CXr?", {"C LÖSCHEN", "ESC-EXIT", "", ""}},
      {"    ", {"", "", "", ""}},
  };
  for (const Case& c : cases) {
    ShowHelpBar(c.code);
    std::vector<Text> expected;
    for (int i = 0; i < 4; ++i) {
      std::string t = c.slots[i];
      int n = static_cast<int>(pc::Cp437FromUtf8(t).size());
      if (n) expected.push_back({i * 160 + 80 - 4 * n, 449, 0, t});
    }
    EXPECT_EQ(Texts(0), expected) << c.code;
  }
  // Raised slots side by side; the last one's right edge lies off the screen.
  EXPECT_EQ(g::GetPixel(0, 445), 7);
  EXPECT_EQ(g::GetPixel(0, 459), 0);
  EXPECT_EQ(g::GetPixel(159, 445), 7);
  EXPECT_EQ(g::GetPixel(160, 452), 0);
  EXPECT_EQ(g::GetPixel(200, 452), 8);
  EXPECT_EQ(g::GetPixel(639, 452), 8);
  EXPECT_EQ(g::GetPixel(639, 459), 0);
  EXPECT_TRUE(pc::mouse::PointerVisible());
}

TEST_F(StatusTest, StatusFieldIsRepaintedWhole) {
  ShowStatus("FEHLER: DATEI FEHLT");
  ShowStatus("");
  Texts();
  for (int x = 1; x < 499; x += 7)
    for (int y = 461; y < 479; y += 3) ASSERT_EQ(g::GetPixel(x, y), 8) << x << "," << y;
  EXPECT_EQ(g::GetPixel(250, 460), 7);
  EXPECT_EQ(g::GetPixel(499, 470), 7);
  EXPECT_EQ(g::GetPixel(0, 470), 0);
  EXPECT_EQ(g::GetPixel(250, 479), 0);
  ShowStatus("DATEN LADEN..");
  EXPECT_EQ(Texts(), (std::vector<Text>{{249 - 52 + 1, 465, 7, "DATEN LADEN.."},
                                        {249 - 52, 466, 0, "DATEN LADEN.."}}));
}

TEST_F(StatusTest, AskYesNoAnswers) {
  struct Case {
    const char* script;
    bool yes;
  } cases[] = {
      {"key J\n", true},
      {"key j\n", true},
      {"key Enter\n", true},
      {"key N\n", false},
      {"key Esc\n", false},
      {"rclick 300 220\n", false},
      {"click 180 235\n", true},
      {"click 280 250\n", true},
      {"click 360 235\n", false},
      {"click 460 250\n", false},
      // Outside the buttons, other keys: nothing until the answer.
      {"click 300 240\nclick 179 240\nkey A\nkey Up\nkey Enter\n", true},
      {"click 320 220\nkey Space\nkey n\n", false},
  };
  for (const Case& c : cases) EXPECT_EQ(Ask(c.script), c.yes) << c.script;
}

TEST_F(StatusTest, AskYesNoDrawsConfinesAndRestores) {
  // A picture to restore: stripes in every colour.
  for (int y = 190; y < 280; ++y) {
    g::SetColor(y % 16);
    g::Line(150, y, 490, y);
  }
  std::vector<int> before;
  for (int y = 190; y < 280; ++y)
    for (int x = 150; x <= 490; ++x) before.push_back(g::GetPixel(x, y));
  Texts();

  std::string state = dir_ + "/asking.json";
  EXPECT_FALSE(
      Ask("state " + state + "\nmove 0 0\nstate " + state + "0\nkey N\n", "DRUCKER BEREIT ?"));

  // The question in colour 14 centred on x = 320, the buttons' captions.
  std::vector<Text> texts = Texts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), Text{320 - 64, 214, 14, "DRUCKER BEREIT ?"}),
            texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), Text{230 - 20, 239, 0, "[J] A"}), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), Text{410 - 28, 239, 0, "[N] EIN"}), texts.end());

  auto asking = testing_support::ReadJson(state);
  EXPECT_EQ(asking["mouse"]["range"], (std::vector<int>{170, 200, 470, 260}));
  EXPECT_TRUE(asking["mouse"]["visible"]);
  auto moved = testing_support::ReadJson(state + "0");
  EXPECT_EQ(moved["mouse"]["x"], 170);
  EXPECT_EQ(moved["mouse"]["y"], 200);

  int x1, y1, x2, y2;
  pc::mouse::Range(x1, y1, x2, y2);
  EXPECT_EQ((std::vector<int>{x1, y1, x2, y2}), (std::vector<int>{0, 0, 639, 479}));
  EXPECT_TRUE(pc::mouse::PointerVisible());
  std::vector<int> after;
  for (int y = 190; y < 280; ++y)
    for (int x = 150; x <= 490; ++x) after.push_back(g::GetPixel(x, y));
  EXPECT_EQ(after, before);
}

TEST_F(StatusTest, AskYesNoShadowAndFields) {
  g::SetFillStyle(g::SolidFill, 6);
  g::Bar(0, 0, 639, 479);
  std::string shot = dir_ + "/ask.png";
  // The dialog as it stands, from a screenshot taken while it waits.
  Ask("shot " + shot + "\nkey J\n", "FRAGE");
  testing_support::Image image;
  ASSERT_TRUE(testing_support::ReadPng(shot, image));
  const uint32_t black = 0x000000;
  EXPECT_NE(image.At(164, 262), black);
  EXPECT_EQ(image.At(165, 262), black);  // shadow left and below
  EXPECT_EQ(image.At(465, 265), black);
  EXPECT_EQ(image.At(300, 218), black);  // question field
  EXPECT_NE(image.At(466, 265), black);  // right of the shadow: the screen under it
}

TEST_F(StatusTest, EraseCellsBlanksCellsAndKeepsThePen) {
  g::SetFillStyle(g::SolidFill, 3);
  g::MoveTo(100, 100);
  EraseCells(3);
  EXPECT_EQ(g::GetX(), 100);
  EXPECT_EQ(g::GetY(), 100);
  EXPECT_EQ(g::GetPixel(100, 100), 3);
  EXPECT_EQ(g::GetPixel(124, 108), 3);
  EXPECT_EQ(g::GetPixel(125, 104), 0);
  EXPECT_EQ(g::GetPixel(110, 109), 0);
  EXPECT_EQ(g::GetPixel(99, 104), 0);
}

}  // namespace
