// SPDX-License-Identifier: GPL-2.0-or-later
// The file list, the save-name dialog and loading and saving, driven by
// input scripts in-process on a C: drive of their own.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "common/text.h"
#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/graph.h"
#include "platform/mouse_host.h"
#include "platform/trace.h"
#include "support/headless.h"
#include "support/pc.h"
#include "support/trace.h"
#include "toolkit/mouse.h"
#include "zechomat/bac/data.h"
#include "zechomat/bac_paced.h"
#include "zechomat/datafiles/datafiles.h"
#include "zechomat/screen_test.h"
#include "zechomat/shell/program.h"
#include "zechomat/shell/status.h"

namespace fs = std::filesystem;
namespace ts = testing_support;

namespace {

std::string Bytes(int n, int first = 0) {
  std::string b;
  for (int i = 0; i < n; ++i) b += static_cast<char>((first + i) & 0xFF);
  return b;
}

std::string Repeat(const std::string& step, int n) {
  std::string script;
  for (int i = 0; i < n; ++i) script += step + "\n";
  return script;
}

class DataFilesTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = ts::TempDir(testing::UnitTest::GetInstance()->current_test_info()->name());
    host::Settings s;
    s.drives[2] = dir_;
    ASSERT_TRUE(ts::PowerOnInGraphics(s));
    MouseReset();
    ProgramModule().ProgramDir = "C:\\";
    ResetData();
    tracePath_ = dir_ + "/trace.jsonl";
    testing_support::OpenTrace(tracePath_);
  }
  void TearDown() override {
    pc::SetHost(nullptr);
    pc::trace::Close();
  }

  void Put(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ + "/" + name, std::ios::binary) << bytes;
  }
  void PutFiles(int n) {
    for (int i = 1; i <= n; ++i) Put("F" + std::to_string(i) + ".ZEC", Bytes(81));
  }

  void Run(const std::string& script, const std::function<void()>& dialog) {
    EXPECT_TRUE(screen_test::RunsToEnd(bac_test::Paced(script), dialog))
        << "the dialog did not close";
  }
  std::string Choose(const std::string& script) {
    std::string result = "(unset)";
    Run(script, [&] { result = ChooseDataFile(); });
    return result;
  }
  std::string AskName(const std::string& script) {
    std::string result = "(unset)";
    Run(script, [&] { result = AskSaveName(); });
    return result;
  }

  // The trace so far; it goes on in a new file.
  std::vector<nlohmann::json> Trace() {
    pc::trace::Close();
    auto lines = ts::ReadJsonLines(tracePath_);
    tracePath_ += "+";
    testing_support::OpenTrace(tracePath_);
    return lines;
  }
  // The messages drawn into the status field, in order; a caption drawn with
  // its shadow counts once.
  std::vector<std::string> Statuses() {
    std::vector<std::string> out;
    for (const auto& l : Trace()) {
      if (l["op"] != "text" || l["y"] < 460 || l["x"] >= 500) continue;
      std::string text = pc::Cp437FromUtf8(l["text"].get<std::string>());
      if (out.empty() || out.back() != text) out.push_back(text);
    }
    return out;
  }
  std::string Record() {
    return std::string(reinterpret_cast<char*>(DataModule().Data.Bytes()), 81);
  }

  std::string dir_, tracePath_;
};

// --- File list

TEST_F(DataFilesTest, ThreeFilesStopAtRowThree) {
  PutFiles(3);
  const std::string chosen = Choose(Repeat("key Down", 4) + "key Enter\n");
  EXPECT_EQ(FileListModule().FileCount, 3);
  EXPECT_EQ(FileListModule().SelectedRow, 3);
  EXPECT_EQ(FileListModule().TopIndex, 0);
  EXPECT_EQ(FileListThumb(), 0);
  EXPECT_EQ(chosen, FileListModule().FileTable[2].BaseName);
  std::set<std::string> names;
  for (int i = 0; i < FileListModule().FileCount; ++i) {
    names.insert(FileListModule().FileTable[i].FullName);
    EXPECT_EQ(FileListModule().FileTable[i].Extension, ".ZEC");
    EXPECT_EQ(FileListModule().FileTable[i].BaseName + ".ZEC",
              FileListModule().FileTable[i].FullName);
  }
  EXPECT_EQ(names, (std::set<std::string>{"F1.ZEC", "F2.ZEC", "F3.ZEC"}));

  // The rows as the BIOS wrote them last: 13 characters, the chosen one in CCh.
  std::vector<nlohmann::json> rows;
  for (const auto& l : Trace())
    if (l["op"] == "bios-text") rows.push_back(l);
  ASSERT_GE(rows.size(), 3u);
  const auto& last = rows.back();
  EXPECT_EQ(last["row"], 16);
  EXPECT_EQ(last["col"], 15);
  EXPECT_EQ(last["attr"], 0xCC);
  EXPECT_EQ(last["text"],
            FileListModule().FileTable[2].BaseName + std::string(8 - chosen.size(), ' ') + ".ZEC ");
  EXPECT_EQ(rows[rows.size() - 2]["attr"], 0x03);
}

TEST_F(DataFilesTest, NineFilesScrollWithTheThumb) {
  PutFiles(9);
  std::vector<int> thumbs;
  Run(Repeat("key Down", 7) + "key Enter\n", [&] { ChooseDataFile(); });
  EXPECT_EQ(FileListModule().TopIndex, 1);
  EXPECT_EQ(FileListModule().SelectedRow, 7);
  EXPECT_EQ(FileListThumb(), 50);

  const std::string chosen = Choose(Repeat("key Down", 10) + "key Enter\n");
  EXPECT_EQ(FileListModule().TopIndex, 2);
  EXPECT_EQ(FileListThumb(), 100);
  EXPECT_EQ(chosen, FileListModule().FileTable[8].BaseName);

  // Back up: the highlight climbs to row 1 first, then the list scrolls back.
  Choose(Repeat("key Down", 9) + Repeat("key Up", 7) + "key Enter\n");
  EXPECT_EQ(FileListModule().TopIndex, 1);
  EXPECT_EQ(FileListModule().SelectedRow, 1);
}

TEST_F(DataFilesTest, ScrollButtonsAndHeldArrows) {
  PutFiles(9);
  // Down button twice, up button once.
  EXPECT_EQ(Choose("click 345 325\nclick 345 325\nclick 345 200\nkey Enter\n"),
            FileListModule().FileTable[1].BaseName);
  // Holding the scroll bar's down arrow scrolls to the end.
  Choose("move 300 330\npress left\nwait 500\nrelease left\nkey Enter\n");
  EXPECT_EQ(FileListModule().TopIndex, 2);
  EXPECT_EQ(FileListModule().SelectedRow, 7);
}

TEST_F(DataFilesTest, HoldingOnTheListSelectsExistingRowsOnly) {
  PutFiles(2);
  EXPECT_EQ(Choose("move 150 290\npress left\nwait 50\nrelease left\nkey Enter\n"),
            FileListModule().FileTable[0].BaseName);
  EXPECT_EQ(Choose("move 150 245\npress left\nwait 50\nrelease left\nkey Enter\n"),
            FileListModule().FileTable[1].BaseName);
  EXPECT_EQ(FileListModule().SelectedRow, 2);
}

TEST_F(DataFilesTest, TypedNameAndCancels) {
  PutFiles(2);
  EXPECT_EQ(Choose("key Ctrl-E\ntype muster9\nkey Enter\n"), "MUSTER9");
  EXPECT_EQ(Choose("click 200 382\ntype ab\nkey Enter\n"), "AB");
  // Esc in the field keeps the dialog open.
  EXPECT_EQ(Choose("key Ctrl-E\nkey Esc\nkey Enter\n"), FileListModule().FileTable[0].BaseName);
  EXPECT_EQ(Choose("key Esc\n"), CancelMark);
  EXPECT_EQ(Choose("rclick\n"), CancelMark);
  EXPECT_EQ(Choose("click 110 165\n"), CancelMark);
  EXPECT_EQ(Choose("click 120 195\n"), CancelMark);
  EXPECT_EQ(Choose("click 345 375\n"), FileListModule().FileTable[0].BaseName);
  // The whole screen again, as after every dialog: the close box at (0, 0) stays in reach.
  int range[4];
  pc::mouse::Range(range[0], range[1], range[2], range[3]);
  EXPECT_EQ(std::vector<int>(range, range + 4), (std::vector<int>{0, 0, 639, 479}));
}

TEST_F(DataFilesTest, EmptyDirectory) {
  Trace();
  EXPECT_EQ(Choose("key Enter\n"), "");
  EXPECT_EQ(FileListModule().FileCount, 0);
  const auto statuses = Statuses();
  ASSERT_GE(statuses.size(), 2u);
  EXPECT_EQ(statuses[0], "FEHLER");
  EXPECT_EQ(statuses[1], "KEINE DATEI GEFUNDEN..");
  EXPECT_EQ(Choose("click 345 375\n"), "");
}

TEST_F(DataFilesTest, DirectoriesAndOtherNamesInTheScan) {
  fs::create_directory(dir_ + "/SUB.ZEC");
  Put("NOTE.TXT", "x");
  Put("A.ZEC", Bytes(81));
  // Hidden, system and read-only entries match the search like any file.
  for (const auto& [name, attributes] : {std::pair{"C:\\HID.ZEC", pc::dos::kHidden},
                                         {"C:\\SYS.ZEC", pc::dos::kSystem},
                                         {"C:\\RO.ZEC", pc::dos::kReadOnly}}) {
    const int handle = pc::dos::Create(name, attributes);
    ASSERT_GE(handle, 0) << name;
    pc::dos::Close(handle);
  }
  ScanDataFiles();
  std::set<std::string> names;
  for (int i = 0; i < FileListModule().FileCount; ++i)
    names.insert(FileListModule().FileTable[i].BaseName);
  EXPECT_EQ(names, (std::set<std::string>{"A", "SUB", "HID", "SYS", "RO"}));
}

TEST_F(DataFilesTest, ScanStopsAt200Rows) {
  PutFiles(205);
  ScanDataFiles();
  EXPECT_EQ(FileListModule().FileCount, kMaxFiles);
}

// --- Save-name dialog

TEST_F(DataFilesTest, SaveNameOffersTheCurrentName) {
  DataModule().CurrentName = "ABEND";
  EXPECT_EQ(AskName("key Ctrl-S\n"), "ABEND");
  EXPECT_EQ(AskName("key Enter\n"), "ABEND");
  EXPECT_EQ(AskName("click 215 235\n"), "ABEND");
  // Esc in the field: the name on offer is the current one again.
  EXPECT_EQ(AskName("key Ctrl-E\ntype xy\nkey Esc\nkey Enter\n"), "ABEND");
  EXPECT_EQ(AskName("key Ctrl-E\nkey Ctrl-L\nkey Enter\nkey Enter\n"), "");
  EXPECT_EQ(AskName("key Esc\n"), CancelMark);
  EXPECT_EQ(AskName("rclick\n"), CancelMark);
  EXPECT_EQ(AskName("click 180 195\n"), CancelMark);
  DataModule().CurrentName = "NONAME";
  EXPECT_EQ(AskName("click 300 278\ntype test\nkey Enter\nkey Enter\n"), "TESTME");
  int range[4];
  pc::mouse::Range(range[0], range[1], range[2], range[3]);
  EXPECT_EQ(std::vector<int>(range, range + 4), (std::vector<int>{0, 0, 639, 479}));
}

// Both dialogs put back what lay under them, shadow included.
TEST_F(DataFilesTest, DialogsRestoreTheScreenUnderThem) {
  PutFiles(2);
  struct Area {
    std::function<void()> dialog;
    int x1, y1, x2, y2;
  };
  for (const Area& a : {Area{[] { ChooseDataFile(); }, 95, 155, 370, 405},
                        Area{[] { AskSaveName(); }, 170, 185, 465, 300}}) {
    for (int y = a.y1; y <= a.y2; ++y)
      for (int x = a.x1; x <= a.x2; ++x) pc::graph::PutPixel(x, y, (x * 7 + y * 3) % 16);
    std::vector<int> before, after;
    for (int y = a.y1; y <= a.y2; ++y)
      for (int x = a.x1; x <= a.x2; ++x) before.push_back(pc::graph::GetPixel(x, y));
    MouseHide();  // the pointer is no part of the comparison
    Run("key Esc\n", a.dialog);
    MouseHide();
    for (int y = a.y1; y <= a.y2; ++y)
      for (int x = a.x1; x <= a.x2; ++x) after.push_back(pc::graph::GetPixel(x, y));
    MouseShow();
    EXPECT_EQ(after, before) << a.x1 << "," << a.y1;
  }
}

// --- Loading and saving

TEST_F(DataFilesTest, LoadTakesTheFirst81Bytes) {
  Put("LANG.ZEC", Bytes(100, 7));
  Trace();
  Run("key Ctrl-E\ntype lang\nkey Enter\n", LoadDataFile);
  EXPECT_EQ(Record(), Bytes(81, 7));
  EXPECT_EQ(DataModule().CurrentName, "LANG");
  const auto statuses = Statuses();
  ASSERT_GE(statuses.size(), 2u);
  EXPECT_EQ(statuses[statuses.size() - 2], "BITTE WARTEN, LADE DATEI..");
  EXPECT_EQ(statuses.back(), "OK - DATEN IM SPEICHER");
}

TEST_F(DataFilesTest, ShortFileGivesTheDefaults) {
  Put("KURZ.ZEC", Bytes(80, 1));
  DataModule().Data.Weight() = 99;
  Run("key Ctrl-E\ntype kurz\nkey Enter\n", LoadDataFile);
  EXPECT_EQ(Statuses().back(), "FEHLER: UNGÜLTIGES DATEIFORMAT"_cp.view());
  EXPECT_EQ(DataModule().CurrentName, "NONAME");
  EXPECT_EQ(Record(),
            std::string("\x32\x04\xB4\x19\x0A\x50\x02\x28\x00", 9) + std::string(72, '\0'));
}

TEST_F(DataFilesTest, MissingFileKeepsTheRecordAndTheTypedName) {
  DataModule().Data.Weight() = 99;
  const std::string before = Record();
  Run("key Ctrl-E\ntype fehlt\nkey Enter\n", LoadDataFile);
  EXPECT_EQ(Statuses().back(), "FEHLER: DATEI KANN NICHT GEÖFFNET WERDEN.."_cp.view());
  EXPECT_EQ(Record(), before);
  EXPECT_EQ(DataModule().CurrentName, "FEHLT");
  // The following save proposes the typed name.
  Run("key Enter\n", SaveDataFile);
  EXPECT_EQ(ts::ReadFile(dir_ + "/FEHLT.ZEC"), before);
}

TEST_F(DataFilesTest, LoadCancelledOrEmpty) {
  PutFiles(1);
  Run("key Esc\n", LoadDataFile);
  EXPECT_EQ(Statuses().back(), "FUNKTION LADEN ABGEBROCHEN..");
  fs::remove(dir_ + "/F1.ZEC");
  const std::string before = Record();
  Run("key Enter\n", LoadDataFile);
  EXPECT_EQ(Statuses().back(), "KEINE DATEI GEFUNDEN..");
  EXPECT_EQ(Record(), before);
  EXPECT_EQ(DataModule().CurrentName, "NONAME");
}

TEST_F(DataFilesTest, SaveThenLoadGivesTheSameBytes) {
  for (int i = 0; i < 81; ++i) DataModule().Data.Bytes()[i] = static_cast<uint8_t>(255 - 3 * i);
  const std::string saved = Record();
  Put("PROBE.ZEC", Bytes(200));  // replaced without a question
  Run("key Ctrl-E\nkey Ctrl-L\ntype probe\nkey Enter\nkey Enter\n", SaveDataFile);
  EXPECT_EQ(Statuses().back(), "OK: DATEN GESPEICHERT");
  EXPECT_EQ(ts::ReadFile(dir_ + "/PROBE.ZEC"), saved);
  EXPECT_EQ(DataModule().CurrentName, "PROBE");

  ResetData();
  Run("key Ctrl-E\ntype probe\nkey Enter\n", LoadDataFile);
  EXPECT_EQ(Record(), saved);
  // The name field shows the loaded name.
  bool shown = false;
  for (const auto& l : Trace()) shown |= l["op"] == "text" && l["y"] < 21 && l["text"] == "PROBE";
  EXPECT_TRUE(shown);
}

TEST_F(DataFilesTest, SaveCutsTheNameToEight) {
  DataModule().CurrentName = "LANGERNAME";
  Run("key Enter\n", SaveDataFile);
  EXPECT_EQ(DataModule().CurrentName, "LANGERNA");
  EXPECT_EQ(ts::ReadFile(dir_ + "/LANGERNA.ZEC").size(), 81u);
}

TEST_F(DataFilesTest, SaveCancelledEmptyOrRefused) {
  Run("key Esc\n", SaveDataFile);
  EXPECT_EQ(Statuses().back(), "SPEICHERN ABGEBROCHEN..");
  Run("key Ctrl-E\nkey Ctrl-L\nkey Enter\nkey Enter\n", SaveDataFile);
  EXPECT_EQ(Statuses().back(), "SPEICHERN ABGEBROCHEN..");
  EXPECT_EQ(DataModule().CurrentName, "NONAME");

  // A directory of that name cannot be replaced by a file.
  fs::create_directory(dir_ + "/BLOCK.ZEC");
  Run("key Ctrl-E\nkey Ctrl-L\ntype block\nkey Enter\nkey Enter\n", SaveDataFile);
  EXPECT_EQ(Statuses().back(), "FEHLER: DATEI KANN NICHT GESCHRIEBEN WERDEN");
  EXPECT_EQ(DataModule().CurrentName, "BLOCK");
  EXPECT_TRUE(fs::is_directory(dir_ + "/BLOCK.ZEC"));

  // A read-only file loads, but is not replaced.
  Put("FEST.ZEC", Bytes(81, 9));
  fs::permissions(dir_ + "/FEST.ZEC",
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  Run("key Ctrl-E\ntype fest\nkey Enter\n", LoadDataFile);
  EXPECT_EQ(Statuses().back(), "OK - DATEN IM SPEICHER");
  DataModule().Data.Weight() = 99;
  Run("key Enter\n", SaveDataFile);
  EXPECT_EQ(Statuses().back(), "FEHLER: DATEI KANN NICHT GESCHRIEBEN WERDEN");
  EXPECT_EQ(ts::ReadFile(dir_ + "/FEST.ZEC"), Bytes(81, 9));
}

}  // namespace

// Names the editor lets through but DOS may refuse: every one ends in one of
// the program's own messages, and a refused save writes nothing.
class OddNames : public DataFilesTest, public testing::WithParamInterface<const char*> {};

TEST_P(OddNames, GiveTheProgramsOwnMessages) {
  const std::string name = GetParam();
  Run("key Ctrl-E\nkey Ctrl-L\ntype " + name + "\nkey Enter\nkey Enter\n", SaveDataFile);
  const std::string saved = Statuses().back();
  EXPECT_TRUE(saved == "OK: DATEN GESPEICHERT" ||
              saved == "FEHLER: DATEI KANN NICHT GESCHRIEBEN WERDEN")
      << saved;
  Run("key Ctrl-E\ntype " + name + "\nkey Enter\n", LoadDataFile);
  const std::string loaded = Statuses().back();
  if (saved == "OK: DATEN GESPEICHERT") {
    EXPECT_EQ(loaded, "OK - DATEN IM SPEICHER");
  } else {
    EXPECT_EQ(loaded, "FEHLER: DATEI KANN NICHT GEÖFFNET WERDEN.."_cp.view());
  }
  for (const auto& entry : fs::directory_iterator(dir_)) {
    const auto p = entry.path().filename().string();
    if (p.ends_with(".ZEC")) {
      EXPECT_EQ(fs::file_size(entry.path()), 81u) << p;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(DataFiles, OddNames,
                         testing::Values("*", "A?B", "..", "\\", "A:B", "A.B", "\\SUB\\X", "<>|",
                                         "   ", "\"Q\""));

TEST_F(DataFilesTest, AFullDiskIsNotReportedAsSaved) {
  Put("VOLL.ZEC", Bytes(81));
  DataModule().CurrentName = "VOLL";
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  small.rlim_cur = 40;  // the host takes no byte beyond 40, as a full disk would
  pc::trace::Close();   // the trace could not grow either
  setrlimit(RLIMIT_FSIZE, &small);
  Run("key Enter\n", SaveDataFile);
  setrlimit(RLIMIT_FSIZE, &old);
  // No short record left behind, and the file saved before stays as it was.
  EXPECT_EQ(ts::ReadFile(dir_ + "/VOLL.ZEC"), Bytes(81));

  // The status field shows exactly what the error message draws.
  std::vector<int> shown, expected;
  for (int y = 460; y <= 479; ++y)
    for (int x = 0; x <= 499; ++x) shown.push_back(pc::graph::GetPixel(x, y));
  ShowStatus("FEHLER: DATEI KANN NICHT GESCHRIEBEN WERDEN");
  for (int y = 460; y <= 479; ++y)
    for (int x = 0; x <= 499; ++x) expected.push_back(pc::graph::GetPixel(x, y));
  EXPECT_EQ(shown, expected);
  ShowStatus("OK: DATEN GESPEICHERT");
  std::vector<int> ok;
  for (int y = 460; y <= 479; ++y)
    for (int x = 0; x <= 499; ++x) ok.push_back(pc::graph::GetPixel(x, y));
  EXPECT_NE(shown, ok);
}
