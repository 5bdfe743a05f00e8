// SPDX-License-Identifier: GPL-2.0-or-later
// The pocket calculator in the whole program: opened from the main screen by
// its icon and by Ctrl-R, used with keys and clicks, closed with Esc or the
// right button.
//
// A step after a key the calculator reads is taken while it still finishes
// its pass over keyboard and mouse, so every check of a key's effect waits a
// little first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/headless.h"

namespace ts = testing_support;

namespace {

constexpr uint32_t kHighlight = 0xCBA200;  // colour 14, (50, 40, 0)

struct CalcRun {
  ts::RunResult result;
  std::string dir;
  std::vector<std::string> display;  // texts written into the calculator's display

  ts::Image Shot(const std::string& name) const {
    ts::Image image;
    EXPECT_TRUE(ts::ReadPng(dir + "/" + name, image)) << name;
    return image;
  }
  nlohmann::json State(const std::string& name) const { return ts::ReadJson(dir + "/" + name); }
};

// Runs ZECHOMAT with `script` (%D is the run's directory) and collects the
// texts drawn at the display's text position of a calculator at (x, y).
CalcRun RunCalculator(const std::string& name, std::string script, int x, int y) {
  CalcRun run;
  run.dir = ts::TempDir(name);
  for (size_t at; (at = script.find("%D")) != std::string::npos;) script.replace(at, 2, run.dir);
  run.result = ts::RunHeadless(std::string(DISK_DIR) + "/ZECHOMAT.EXE", script,
                               {{"RETROPC_TRACE", run.dir + "/trace.jsonl"}});
  for (const auto& line : ts::ReadJsonLines(run.dir + "/trace.jsonl")) {
    if (line["op"] == "text" && line["x"] == x + 45 && line["y"] == y + 26 && line["colour"] == 14)
      run.display.push_back(line["text"]);
  }
  return run;
}

std::string R(const std::string& text) { return std::string(12 - text.size(), ' ') + text; }

// Whether the 8 x 8 text cell at (x, y) of the picture has pixels in `colour`.
bool CellHas(const ts::Image& image, int x, int y, uint32_t colour) {
  for (int r = 0; r < 8; ++r)
    for (int k = 0; k < 8; ++k)
      if (image.At(x + k, y + r) == colour) return true;
  return false;
}

TEST(Calculator, OpenedByItsIconTypedAndClosedWithEsc) {
  const CalcRun run = RunCalculator("calc_icon",
                                    "shot %D/before.png\n"
                                    "state %D/before.json\n"
                                    "click 250 45\nwait 50\n"
                                    "type 12+30\nkey Enter\nwait 50\n"
                                    "shot %D/open.png\nstate %D/open.json\n"
                                    "key C\ntype 99999*99999\nkey Enter\nwait 300\n"
                                    "key Esc\nwait 50\n"
                                    "shot %D/closed.png\nstate %D/closed.json\n",
                                    100, 150);
  EXPECT_EQ(run.result.status, 3) << run.result.err;
  const std::vector<std::string> expected = {"0",     "1",           "12", R("12"), "3",   "30",
                                             R("42"), "0",           "9",  "99",    "999", "9999",
                                             "99999", R("99999"),    "9",  "99",    "999", "9999",
                                             "99999", " E R R O R ", "0"};
  EXPECT_EQ(run.display, expected);

  // "42" right-aligned: its two characters in the last cells before x + 141.
  const ts::Image open = run.Shot("open.png");
  EXPECT_TRUE(CellHas(open, 225, 176, kHighlight));
  EXPECT_TRUE(CellHas(open, 233, 176, kHighlight));
  EXPECT_FALSE(CellHas(open, 145, 176, kHighlight));
  const nlohmann::json during = run.State("open.json");
  EXPECT_EQ(during["mouse"]["range"], (std::vector<int>{100, 190, 270, 360}));
  EXPECT_EQ(during["keyboardStatus"], 0x20);

  const ts::Image before = run.Shot("before.png"), closed = run.Shot("closed.png");
  ASSERT_EQ(before.pixels.size(), closed.pixels.size());
  EXPECT_TRUE(before.pixels == closed.pixels);
  const nlohmann::json after = run.State("closed.json");
  EXPECT_EQ(after["mouse"]["range"], (std::vector<int>{0, 0, 639, 479}));
  EXPECT_EQ(after["mouse"]["visible"], true);
  EXPECT_EQ(after["keyboardStatus"], run.State("before.json")["keyboardStatus"]);
  EXPECT_EQ(after["keyboardBuffered"], 0);
}

TEST(Calculator, OpenedByCtrlRUsedWithClicksAndClosedByTheRightButton) {
  // At (100, 150): "7" (130, 260), "+" (240, 290), "5" (170, 290), "=" (240, 330);
  // a click between "7" and "8" does nothing.
  const CalcRun run = RunCalculator("calc_ctrl_r",
                                    "shot %D/before.png\n"
                                    "key Ctrl-R\nwait 50\n"
                                    "click 130 260\nwait 50\nclick 240 290\nwait 50\n"
                                    "click 152 260\nwait 50\n"
                                    "click 170 290\nwait 50\nclick 240 330\nwait 50\n"
                                    "shot %D/open.png\n"
                                    "rclick 400 400\nwait 50\n"
                                    "shot %D/closed.png\n",
                                    100, 150);
  EXPECT_EQ(run.result.status, 3) << run.result.err;
  EXPECT_EQ(run.display, (std::vector<std::string>{"0", "7", R("7"), "5", R("12")}));
  const ts::Image open = run.Shot("open.png");
  EXPECT_TRUE(CellHas(open, 225, 176, kHighlight));
  EXPECT_FALSE(run.Shot("before.png").pixels == open.pixels);
  EXPECT_TRUE(run.Shot("before.png").pixels == run.Shot("closed.png").pixels);
}

TEST(Calculator, OpenedInTheBloodAlcoholWindowAt70And40) {
  // At (70, 40) the "TRECH" icon of the window is (515, 150)-(545, 180); the
  // window's pointer range comes back after closing.
  const CalcRun run = RunCalculator("calc_bac",
                                    "click 215 45\nwait 100\n"
                                    "shot %D/before.png\n"
                                    "click 530 165\nwait 50\n"
                                    "type 1000/3\nkey Enter\nwait 50\n"
                                    "state %D/open.json\n"
                                    "key Esc\nwait 50\n"
                                    "shot %D/closed.png\nstate %D/closed.json\n",
                                    70, 40);
  EXPECT_EQ(run.result.status, 3) << run.result.err;
  EXPECT_EQ(run.display, (std::vector<std::string>{"0", "1", "10", "100", "1000", R("1000"), "3",
                                                   "333.33333333"}));
  EXPECT_EQ(run.State("open.json")["mouse"]["range"], (std::vector<int>{70, 80, 240, 250}));
  EXPECT_EQ(run.State("closed.json")["mouse"]["range"], (std::vector<int>{10, 120, 630, 430}));
  EXPECT_TRUE(run.Shot("before.png").pixels == run.Shot("closed.png").pixels);
}

TEST(Calculator, TheKeypadTypesDigitsWithNumLockOff) {
  const CalcRun run =
      RunCalculator("calc_keypad",
                    "state %D/before.json\n"
                    "key Ctrl-R\nwait 50\n"
                    "key KP7\nkey KP/\nkey KP2\nkey KP.\nkey KP5\nkey KPEnter\nwait 50\n"
                    "key Esc\nwait 50\n"
                    "state %D/after.json\n",
                    100, 150);
  EXPECT_EQ(run.result.status, 3) << run.result.err;
  EXPECT_EQ(run.display, (std::vector<std::string>{"0", "7", R("7"), "2", "2.", "2.5", R("2.8")}));
  const nlohmann::json before = run.State("before.json"), after = run.State("after.json");
  EXPECT_EQ(before["keyboardStatus"].get<int>() & 0x20, 0);
  EXPECT_EQ(after["keyboardStatus"], before["keyboardStatus"]);
}

}  // namespace
