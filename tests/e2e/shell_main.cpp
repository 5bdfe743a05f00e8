// SPDX-License-Identifier: GPL-2.0-or-later
// ZECHOMAT's start-up, main screen, quitting, exit screen and fatal errors,
// run headless as a whole program.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/headless.h"

namespace fs = std::filesystem;
namespace ts = testing_support;

namespace {

constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kDesktop = 0x8E8E8E;  // colour 6, (35, 35, 35)
constexpr uint32_t kLight = 0xC7C7C7;    // colour 7, (49, 49, 49)
constexpr uint32_t kPanel = 0x9E9E9E;    // colour 8, (39, 39, 39)

struct Outcome {
  ts::RunResult result;
  std::string dir;
  std::vector<nlohmann::json> trace;

  ts::Image Shot(const std::string& name) const {
    ts::Image image;
    EXPECT_TRUE(ts::ReadPng(dir + "/" + name, image)) << name;
    return image;
  }
  nlohmann::json Json(const std::string& name) const { return ts::ReadJson(dir + "/" + name); }
  // The texts drawn in `colour` at height `y`, in order.
  std::vector<std::string> TextsAt(int y, int colour) const {
    std::vector<std::string> out;
    for (const auto& t : trace)
      if (t["op"] == "text" && t["y"] == y && t["colour"] == colour) out.push_back(t["text"]);
    return out;
  }
};

// Runs ZECHOMAT under `script` (%D is the run's own directory) with the
// screen, state and trace written at its end; `exe` defaults to the built one.
Outcome RunZechomat(const std::string& name, std::string script,
                    std::vector<std::pair<std::string, std::string>> env = {},
                    std::string exe = std::string(DISK_DIR) + "/ZECHOMAT.EXE") {
  Outcome run;
  run.dir = ts::TempDir(name);
  for (size_t at; (at = script.find("%D")) != std::string::npos;) script.replace(at, 2, run.dir);
  env.push_back({"RETROPC_TRACE", run.dir + "/trace.jsonl"});
  env.push_back({"RETROPC_SCREEN", run.dir + "/end-screen.json"});
  env.push_back({"RETROPC_STATE", run.dir + "/end-state.json"});
  env.push_back({"RETROPC_DATE", "1996-03-05"});
  run.result = ts::RunHeadless(exe, script, env);
  run.trace = ts::ReadJsonLines(run.dir + "/trace.jsonl");
  return run;
}

std::vector<int> Rgb(const nlohmann::json& palette, int colour) {
  return palette[colour].get<std::vector<int>>();
}

TEST(Startup, TheFirstVisibleFrameIsTheFinishedScreen) {
  Outcome run = RunZechomat("shell_first", "shot %D/first.png\nstate %D/first.json\nwait 50\n");
  EXPECT_EQ(run.result.status, 3) << run.result.err;

  nlohmann::json state = run.Json("first.json");
  EXPECT_EQ(state["mode"], "graphics");
  EXPECT_TRUE(state["displayOn"]);
  EXPECT_EQ(Rgb(state["palette"], 6), (std::vector<int>{35, 35, 35}));
  EXPECT_EQ(Rgb(state["palette"], 7), (std::vector<int>{49, 49, 49}));
  EXPECT_EQ(Rgb(state["palette"], 8), (std::vector<int>{39, 39, 39}));
  EXPECT_EQ(Rgb(state["palette"], 14), (std::vector<int>{50, 40, 0}));
  EXPECT_TRUE(state["mouse"]["present"]);
  EXPECT_TRUE(state["mouse"]["visible"]);
  EXPECT_EQ(state["mouse"]["range"], (std::vector<int>{0, 0, 639, 479}));

  ts::Image first = run.Shot("first.png");
  ASSERT_EQ(first.width, 640);
  EXPECT_EQ(first.At(36, 3), kDesktop);  // title bar
  EXPECT_EQ(first.At(500, 17), kDesktop);
  EXPECT_EQ(first.At(300, 200), kDesktop);  // desktop
  EXPECT_EQ(first.At(25, 30), kLight);      // END icon's frame
  EXPECT_EQ(first.At(10, 45), kBlack);
  EXPECT_EQ(first.At(300, 452), kPanel);  // help bar
  EXPECT_EQ(first.At(250, 470), kPanel);  // empty status field
  EXPECT_EQ(first.At(600, 10), kPanel);   // name field over the title strip
  EXPECT_EQ(first.At(500, 470), kBlack);  // date field: raised
  EXPECT_EQ(first.At(639, 470), kLight);

  EXPECT_EQ(run.TextsAt(466, 0), (std::vector<std::string>{"DATUM 05.03.1996"}));
  EXPECT_EQ(run.TextsAt(7, 0), (std::vector<std::string>{"NONAME"}));
  EXPECT_EQ(run.TextsAt(449, 0),
            (std::vector<std::string>{"CTRL-R RECHNER", "CTRL-L LADEN", "CTRL-S SPEICHERN"}));
}

struct Quit {
  const char* name;
  const char* click;
};

class Quitting : public testing::TestWithParam<Quit> {};

TEST_P(Quitting, ShowsTheExitScreen) {
  Outcome run = RunZechomat(std::string("shell_quit_") + GetParam().name,
                            std::string(GetParam().click) + "\nwait 100\n");
  ASSERT_EQ(run.result.status, 0) << run.result.err;
  ASSERT_FALSE(run.trace.empty());
  EXPECT_EQ(run.trace.back()["op"], "exit");
  EXPECT_EQ(run.trace.back()["code"], 0);

  nlohmann::json state = run.Json("end-state.json");
  EXPECT_EQ(state["mode"], "text");
  EXPECT_EQ(state["exitCode"], 0);
  EXPECT_EQ(Rgb(state["palette"], 8), (std::vector<int>{26, 26, 26}));
  EXPECT_EQ(Rgb(state["palette"], 6), (std::vector<int>{42, 21, 0}));
  EXPECT_EQ(Rgb(state["palette"], 3), (std::vector<int>{0, 42, 42}));
  EXPECT_EQ(Rgb(state["palette"], 14), (std::vector<int>{63, 63, 21}));
  EXPECT_EQ(Rgb(state["palette"], 7), (std::vector<int>{42, 42, 42}));

  nlohmann::json screen = run.Json("end-screen.json");
  EXPECT_EQ(screen["mode"], "text");
  EXPECT_EQ(screen["cursor"]["col"], 1);
  EXPECT_EQ(screen["cursor"]["row"], 17);
  std::vector<std::string> rows = screen["rows"];
  std::vector<std::string> attrs = screen["attrs"];
  const std::string blank12(12, ' '), blank17(17, ' ');
  auto line = [](const std::string& piece, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += piece;
    return s;
  };
  std::vector<std::string> box = {
      " ┌" + line("─", 47) + "┐ ",
      " │ Z E C H O M A T   1.01               FREEWARE │ ",
      "╒" + line("═", 49) + "╕",
      "│  ▒█████████ ▒███   ▒███ ▒████████▄  ▒█████████  │",
      "│   ▒███   ▀▀ ▒████▄ ▒███  ▒███  ▀███  ▒███   ▀▀  │",
      "│   ▒█████    ▒███▀██▒███  ▒███  ▒███  ▒█████     │",
      "│   ▒███   ▄▄ ▒███  ▀████  ▒███  ▄███  ▒███   ▄▄  │",
      "│  ▒█████████ ▒███   ▒███ ▒████████▀  ▒█████████  │",
      "╘" + line("═", 49) + "╛",
      "",  // the release notice, checked below
      " └" + line("─", 47) + "┘ ",
  };
  for (int r = 0; r < 25; ++r) {
    SCOPED_TRACE("row " + std::to_string(r + 1));
    if (r < 3 || r > 13) {
      EXPECT_EQ(rows[r], std::string(80, ' '));
      EXPECT_EQ(attrs[r], line("07", 80));
      continue;
    }
    if (r != 12) {
      EXPECT_EQ(rows[r], blank12 + box[r - 3] + blank17);
    }
    // Blue from column 13 to 63, black around it.
    EXPECT_EQ(attrs[r].substr(0, 24), line("07", 12));
    EXPECT_EQ(attrs[r].substr(126), line("07", 17));
    for (int c = 12; c < 63; ++c) EXPECT_EQ(attrs[r][2 * c], '1') << "column " << c + 1;
  }
  // The title row: cyan text between light frame pieces.
  EXPECT_EQ(attrs[4].substr(24, 4), "1717");
  EXPECT_EQ(attrs[4].substr(28, 94), line("13", 47));
  EXPECT_EQ(attrs[4].substr(122, 4), "1717");
  // The release notice: 47 characters in magenta, blank at both ends.
  EXPECT_EQ(attrs[12].substr(28, 94), line("15", 47));
  std::string utf8 = rows[12];
  EXPECT_EQ(utf8.substr(0, 13), blank12 + " ");
  EXPECT_EQ(utf8.substr(13, 3), "│");
  std::string text = utf8.substr(16, 47);
  EXPECT_EQ(text.front(), ' ');
  EXPECT_EQ(text.back(), ' ');
  EXPECT_NE(text.find("1995"), std::string::npos);
  EXPECT_EQ(utf8.substr(63), "│ " + blank17);
}

INSTANTIATE_TEST_SUITE_P(EndIconAndCloseBox, Quitting,
                         testing::Values(Quit{"end", "click 20 40"},
                                         Quit{"end_corner", "click 40 60"},
                                         Quit{"closebox", "click 15 10"},
                                         Quit{"closebox_corner", "click 0 0"}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(MainScreen, KeysAndClicksElsewhereDoNothing) {
  Outcome run =
      RunZechomat("shell_nothing",
                  "shot %D/before.png\n"
                  "key Esc\nkey F10\nkey Ctrl-K\nkey Ctrl-E\nkey Ctrl-D\nkey Up\nkey Down\n"
                  "key PgUp\nkey PgDn\nkey Home\nkey End\nkey J\nkey N\nkey Enter\nkey A\n"
                  "rclick 300 300\nclick 300 300\nclick 41 45\nclick 31 10\nclick 500 50\n"
                  "move 300 300\nwait 20\nshot %D/after.png\n");
  // Still running when the script ends.
  EXPECT_EQ(run.result.status, 3) << run.result.err;
  ts::Image before = run.Shot("before.png"), after = run.Shot("after.png");
  EXPECT_EQ(before.pixels, after.pixels);
}

TEST(MainScreen, HoverHelpNamesTheIcons) {
  Outcome run = RunZechomat("shell_hover",
                            "move 140 45\nwait 20\nmove 300 300\nwait 20\nshot %D/away.png\n"
                            "move 215 40\nwait 20\nmove 250 50\nwait 20\n");
  EXPECT_EQ(run.result.status, 3) << run.result.err;
  EXPECT_EQ(run.TextsAt(466, 0),
            (std::vector<std::string>{"DATUM 05.03.1996", "PRODUKT INFORMATION..",
                                      "BAK ERMITTELN..", "TASCHENRECHNER.."}));
  // Moving off the icons leaves the text standing.
  ts::Image away = run.Shot("away.png");
  int dark = 0;
  for (int x = 150; x < 350; ++x) dark += away.At(x, 469) == kBlack;
  EXPECT_GT(dark, 10);
}

TEST(MainScreen, ProductInformationOpensAndCloses) {
  Outcome run =
      RunZechomat("shell_info",
                  "click 140 45\nwait 20\nkey Down\nkey Down\nkey Down\nshot %D/page3.png\n"
                  "key Esc\nwait 20\nshot %D/closed.png\nclick 20 40\nwait 100\n");
  ASSERT_EQ(run.result.status, 0) << run.result.err;
  // Pages 1, 2 and 3, each drawn once.
  std::vector<std::string> lines;
  for (const auto& t : run.trace)
    if (t["op"] == "text" && t["x"] == 190 && t["y"] == 190) lines.push_back(t["text"]);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "PROGRAMM ....... Z E C H O M A T");

  ts::Image closed = run.Shot("closed.png");
  for (int y = 145; y <= 320; y += 5)
    for (int x = 150; x <= 485; x += 5) ASSERT_EQ(closed.At(x, y), kDesktop) << x << "," << y;
  for (int x = 1; x < 499; ++x) ASSERT_EQ(closed.At(x, 470), kPanel) << x;
  // The main help bar is back.
  EXPECT_EQ(
      run.TextsAt(449, 0),
      (std::vector<std::string>{"CTRL-R RECHNER", "CTRL-L LADEN", "CTRL-S SPEICHERN", "ESC-EXIT",
                                "CTRL-R RECHNER", "CTRL-L LADEN", "CTRL-S SPEICHERN"}));
}

TEST(MainScreen, DispatchOpensTheWindowsAndRestoresTheHelpBar) {
  struct Case {
    const char* name;
    const char* open;
    std::vector<std::string> helpTexts;  // the help bar's slot texts after the main one
  } cases[] = {
      {"calculator_icon", "click 250 45", {"ESC-EXIT", "C LÖSCHEN"}},
      {"calculator_key", "key Ctrl-R", {"ESC-EXIT", "C LÖSCHEN"}},
      {"blood_alcohol", "click 215 45", {"CTRL-R RECHNER", "ESC-EXIT"}},
      {"info", "click 145 45", {"ESC-EXIT"}},
  };
  const std::vector<std::string> main = {"CTRL-R RECHNER", "CTRL-L LADEN", "CTRL-S SPEICHERN"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome run = RunZechomat(std::string("shell_dispatch_") + c.name,
                              std::string(c.open) + "\nwait 50\nkey Esc\nwait 50\n");
    EXPECT_EQ(run.result.status, 3) << run.result.err;
    std::vector<std::string> expected = main;
    expected.insert(expected.end(), c.helpTexts.begin(), c.helpTexts.end());
    expected.insert(expected.end(), main.begin(), main.end());
    EXPECT_EQ(run.TextsAt(449, 0), expected);
  }
}

struct Fatal {
  const char* name;
  int iconBytes;  // -1: no icon file
  bool graphics;
  const char* message;
};

class FatalErrors : public testing::TestWithParam<Fatal> {};

TEST_P(FatalErrors, EndInTextModeWithStatusZero) {
  const Fatal& f = GetParam();
  std::string disk = ts::CopyOfDisk(std::string("shell_fatal_disk_") + f.name);
  if (f.iconBytes < 0) {
    fs::remove(disk + "/ZECHOMAT.ICN");
  } else {
    fs::resize_file(disk + "/ZECHOMAT.ICN", f.iconBytes);
  }
  std::vector<std::pair<std::string, std::string>> env;
  if (!f.graphics) env.push_back({"RETROPC_GRAPHICS", "none"});
  Outcome run = RunZechomat(std::string("shell_fatal_") + f.name, "", env, disk + "/ZECHOMAT.EXE");
  ASSERT_EQ(run.result.status, 0) << run.result.err;

  nlohmann::json screen = run.Json("end-screen.json");
  EXPECT_EQ(screen["mode"], "text");
  std::vector<std::string> rows = screen["rows"];
  auto trimmed = [](std::string s) { return s.erase(s.find_last_not_of(' ') + 1); };
  EXPECT_EQ(trimmed(rows[0]), f.message);
  EXPECT_EQ(trimmed(rows[1]).rfind("ZECHOMAT 1.01", 0), 0u) << rows[1];
  for (int r = 2; r < 25; ++r) EXPECT_EQ(trimmed(rows[r]), "") << r;
  EXPECT_EQ(screen["cursor"]["row"], 4);
  EXPECT_EQ(screen["cursor"]["col"], 1);
  EXPECT_EQ(run.Json("end-state.json")["exitCode"], 0);
  for (const auto& t : run.trace) EXPECT_NE(t["op"], "text") << "graphics were drawn";
}

INSTANTIATE_TEST_SUITE_P(IconsAndGraphics, FatalErrors,
                         testing::Values(Fatal{"noicons", -1, true, "FEHLER: ICONS NICHT GEFUNDEN"},
                                         Fatal{"icons460", 460, true,
                                               "FEHLER: ICONS NICHT GEFUNDEN"},
                                         Fatal{"nographics", 459 * 22, false,
                                               "FEHLER: GRAFIK KANN NICHT INSTALLIERT WERDEN"}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(Startup, ProgramDirFollowsTheProgramsDirectory) {
  struct Case {
    const char* sub;
    const char* iconPath;
  } cases[] = {{"", "C:\\ZECHOMAT.ICN"},
               {"ZECHO", "C:\\ZECHO\\ZECHOMAT.ICN"},
               {"A/B", "C:\\A\\B\\ZECHOMAT.ICN"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.iconPath);
    std::string root =
        ts::TempDir(std::string("shell_dir") + std::to_string(std::string(c.sub).size()));
    std::string dir = root + "/" + c.sub;
    fs::create_directories(dir);
    for (const char* file : {"ZECHOMAT.EXE", "ZECHOMAT.ICN"})
      fs::copy_file(std::string(DISK_DIR) + "/" + file, dir + "/" + file);
    Outcome run = RunZechomat("shell_dir_run", "click 20 40\nwait 100\n",
                              {{"RETROPC_DRIVE_C", root}}, dir + "/ZECHOMAT.EXE");
    EXPECT_EQ(run.result.status, 0) << run.result.err;
    bool opened = false;
    for (const auto& t : run.trace)
      if (t["op"] == "dos" && t["call"] == "open" && t["path"] == c.iconPath) opened = t["ok"];
    EXPECT_TRUE(opened);
  }
}

}  // namespace
