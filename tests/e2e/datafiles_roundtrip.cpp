// SPDX-License-Identifier: GPL-2.0-or-later
// Loading and saving in the whole program, on a copy of the disk as C:.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "support/headless.h"
#include "zechomat/bac_paced.h"

namespace fs = std::filesystem;
namespace ts = testing_support;

namespace {

constexpr uint32_t kHighlight = 0x00AAAA;  // colour 3 in the default palette

struct Outcome {
  ts::RunResult result;
  std::string dir;
  std::vector<nlohmann::json> trace;

  // The status messages in the order shown; a caption and its shadow count once.
  std::vector<std::string> Statuses() const {
    std::vector<std::string> out;
    for (const auto& l : trace) {
      if (l["op"] != "text" || l["y"] < 460 || l["x"] >= 500) continue;
      const std::string text = l["text"];
      if (out.empty() || out.back() != text) out.push_back(text);
    }
    return out;
  }
  bool Shown(const std::string& text, int maxY) const {
    for (const auto& l : trace)
      if (l["op"] == "text" && l["y"] <= maxY && l["text"] == text) return true;
    return false;
  }
};

// `files` are put beside the program first (name, content).
Outcome RunZechomat(const std::string& name, std::string script,
                    std::vector<std::pair<std::string, std::string>> env = {},
                    const std::vector<std::pair<std::string, std::string>>& files = {}) {
  Outcome run;
  run.dir = ts::CopyOfDisk(name);
  for (const auto& [file, content] : files)
    std::ofstream(run.dir + "/" + file, std::ios::binary) << content;
  for (size_t at; (at = script.find("%D")) != std::string::npos;) script.replace(at, 2, run.dir);
  env.push_back({"RETROPC_TRACE", run.dir + "/trace.jsonl"});
  run.result =
      ts::RunHeadless(run.dir + "/ZECHOMAT.EXE", bac_test::Paced(script + "click 25 45\n"), env);
  run.trace = ts::ReadJsonLines(run.dir + "/trace.jsonl");
  return run;
}

// Headless time is virtual: a saved file is dated on the day RETROPC_DATE
// names at the virtual clock's time, not by the host's clock, so two runs of
// one script write the same bytes and dates.
TEST(DataFilesRoundTrip, TwoHeadlessRunsOfOneScriptWriteAlike) {
  const std::string script =
      "key Ctrl-S\nkey Ctrl-E\nkey Ctrl-L\ntype abend\nkey Enter\nkey Enter\n";
  const std::vector<std::pair<std::string, std::string>> env = {{"RETROPC_DATE", "2024-05-17"}};
  const Outcome first = RunZechomat("datafiles_alike1", script, env);
  const Outcome second = RunZechomat("datafiles_alike2", script, env);
  ASSERT_EQ(first.result.status, 0) << first.result.err;
  ASSERT_EQ(second.result.status, 0) << second.result.err;
  EXPECT_EQ(ts::ReadFile(first.dir + "/trace.jsonl"), ts::ReadFile(second.dir + "/trace.jsonl"));
  EXPECT_EQ(ts::ReadFile(first.dir + "/ABEND.ZEC"), ts::ReadFile(second.dir + "/ABEND.ZEC"));
  for (const Outcome* run : {&first, &second}) {
    struct stat st {};
    ASSERT_EQ(stat((run->dir + "/ABEND.ZEC").c_str(), &st), 0);
    tm local{};
    localtime_r(&st.st_mtime, &local);
    EXPECT_EQ(std::tuple(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday),
              std::tuple(2024, 5, 17));
    EXPECT_EQ(local.tm_hour, 0);  // a few virtual minutes after midnight
  }
  struct stat a {
  }, b{};
  stat((first.dir + "/ABEND.ZEC").c_str(), &a);
  stat((second.dir + "/ABEND.ZEC").c_str(), &b);
  EXPECT_EQ(a.st_mtime, b.st_mtime);
}

TEST(DataFilesRoundTrip, SaveUnderANameThenLoadASampleAndSaveItBack) {
  const std::string sample = ts::ReadFile(std::string(DISK_DIR) + "/MUSTER2.ZEC");
  const Outcome run = RunZechomat("datafiles_roundtrip",
                                  "key Ctrl-S\n"
                                  "shot %D/save.png\n"
                                  "key Ctrl-E\nkey Ctrl-L\ntype abend\nkey Enter\n"
                                  "key Enter\n"
                                  "key Ctrl-L\n"
                                  "shot %D/load.png\n"
                                  "key Ctrl-E\ntype muster2\nkey Enter\n"
                                  "key Ctrl-S\nkey Ctrl-S\n");
  ASSERT_EQ(run.result.status, 0) << run.result.err;

  // ABEND.ZEC holds the defaults; MUSTER2.ZEC came back byte for byte.
  EXPECT_EQ(ts::ReadFile(run.dir + "/ABEND.ZEC"),
            std::string("\x32\x04\xB4\x19\x0A\x50\x02\x28\x00", 9) + std::string(72, '\0'));
  EXPECT_EQ(ts::ReadFile(run.dir + "/MUSTER2.ZEC"), sample);

  const auto statuses = run.Statuses();
  const std::vector<std::string> expected = {"OK: DATEN GESPEICHERT", "BITTE WARTEN, LADE DATEI..",
                                             "OK - DATEN IM SPEICHER", "OK: DATEN GESPEICHERT"};
  std::vector<std::string> seen;
  for (const auto& s : statuses)
    if (std::find(expected.begin(), expected.end(), s) != expected.end()) seen.push_back(s);
  EXPECT_EQ(seen, expected);
  EXPECT_TRUE(run.Shown("ABEND", 20));
  EXPECT_TRUE(run.Shown("MUSTER2", 20));

  // The load dialog listed the three samples and the new file.
  std::vector<std::string> rows;
  for (const auto& l : run.trace)
    if (l["op"] == "bios-text") rows.push_back(l["text"].get<std::string>().substr(0, 8));
  for (const char* name : {"MUSTER1 ", "MUSTER2 ", "MUSTER3 ", "ABEND   "})
    EXPECT_NE(std::find(rows.begin(), rows.end(), name), rows.end()) << name;

  ts::Image load, save;
  ASSERT_TRUE(ts::ReadPng(run.dir + "/load.png", load));
  ASSERT_TRUE(ts::ReadPng(run.dir + "/save.png", save));
  EXPECT_EQ(load.At(121, 225), kHighlight);  // the first row's highlight bar
  EXPECT_EQ(load.At(97, 300), 0u);           // the shadow
  EXPECT_EQ(save.At(172, 250), 0u);
}

TEST(DataFilesRoundTrip, CancelsAndAMissingName) {
  const Outcome run = RunZechomat("datafiles_cancels",
                                  "key Ctrl-L\nkey Esc\n"
                                  "key Ctrl-S\nrclick\n"
                                  "key Ctrl-L\nkey Ctrl-E\ntype weg\nkey Enter\n"
                                  "key Ctrl-S\nkey Enter\n");
  ASSERT_EQ(run.result.status, 0) << run.result.err;
  const auto statuses = run.Statuses();
  auto has = [&](const std::string& s) {
    return std::find(statuses.begin(), statuses.end(), s) != statuses.end();
  };
  EXPECT_TRUE(has("FUNKTION LADEN ABGEBROCHEN.."));
  EXPECT_TRUE(has("SPEICHERN ABGEBROCHEN.."));
  EXPECT_TRUE(has("FEHLER: DATEI KANN NICHT GEÖFFNET WERDEN.."));
  // The save proposed the typed name.
  EXPECT_EQ(ts::ReadFile(run.dir + "/WEG.ZEC").size(), 81u);
}

// The name editors read only the keyboard: a click there is ignored, and the
// keys after it still reach the program.
TEST(DataFilesRoundTrip, AClickWhileANameIsEditedHoldsNothingUp) {
  struct Case {
    const char* name;
    const char* script;
    const char* status;
  } cases[] = {
      {"load", "click 60 45\nkey Ctrl-E\nclick 200 300\nkey Esc\nkey Esc\n",
       "FUNKTION LADEN ABGEBROCHEN.."},
      {"save", "key Ctrl-S\nkey Ctrl-E\nclick 200 300\nkey Esc\nkey Esc\n",
       "SPEICHERN ABGEBROCHEN.."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome run = RunZechomat(std::string("datafiles_click_in_edit_") + c.name, c.script);
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    const auto statuses = run.Statuses();
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), c.status), statuses.end());
  }
}

// A save to a device that is not ready fails; the host files named like it
// are not the program's to delete.
TEST(DataFilesRoundTrip, ASaveToADeviceThatFailsDeletesNothing) {
  for (const char* device : {"PRN", "LPT1"}) {
    SCOPED_TRACE(device);
    const std::string file = std::string(device) + ".ZEC";
    const Outcome run = RunZechomat(std::string("datafiles_device_") + device,
                                    std::string("key Ctrl-S\nkey Ctrl-E\nkey Ctrl-L\ntype ") +
                                        device + "\nkey Enter\nkey Enter\n",
                                    {{"RETROPC_LPT1", "none"}}, {{file, "host file"}});
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    EXPECT_EQ(ts::ReadFile(run.dir + "/" + file), "host file");
    const auto statuses = run.Statuses();
    EXPECT_NE(
        std::find(statuses.begin(), statuses.end(), "FEHLER: DATEI KANN NICHT GESCHRIEBEN WERDEN"),
        statuses.end());
  }
}

}  // namespace
