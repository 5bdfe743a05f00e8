// SPDX-License-Identifier: GPL-2.0-or-later
// INSTALL run headless as a whole program from a copy of the disk: the menu,
// the exit screen, an installation onto another drive and printing.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "support/headless.h"

namespace fs = std::filesystem;
namespace ts = testing_support;

namespace {

const std::vector<std::string> kInstalled = {"ZECHOMAT.EXE", "ZECHOMAT.ICN", "ZECHOMAT.LEX",
                                             "ZECHOMAT.DOC", "MUSTER1.ZEC",  "MUSTER2.ZEC",
                                             "MUSTER3.ZEC"};

struct InstallRun {
  std::string dir, disk;
  ts::RunResult result;
  nlohmann::json Screen(const std::string& name) const { return ts::ReadJson(dir + "/" + name); }
};

// Runs INSTALL.EXE from a copy of the disk (C:) under `script`; %D is the run's
// directory. `prepare` may change the copy first.
InstallRun RunInstall(const std::string& name, std::string script,
                      std::vector<std::pair<std::string, std::string>> env = {},
                      const std::function<void(const std::string& disk)>& prepare = {}) {
  InstallRun run;
  run.dir = ts::TempDir(name);
  run.disk = run.dir + "/disk";
  ts::CopyDiskInto(run.disk);
  if (prepare) prepare(run.disk);
  for (size_t at; (at = script.find("%D")) != std::string::npos;) script.replace(at, 2, run.dir);
  for (auto& [key, value] : env)
    for (size_t at; (at = value.find("%D")) != std::string::npos;) value.replace(at, 2, run.dir);
  env.push_back({"RETROPC_SCREEN", run.dir + "/end.json"});
  env.push_back({"RETROPC_STATE", run.dir + "/state.json"});
  run.result = ts::RunHeadless(run.disk + "/INSTALL.EXE", script, env);
  return run;
}

std::string Attrs(const nlohmann::json& screen, int row, int from, int to) {
  return screen["attrs"][row - 1].get<std::string>().substr((from - 1) * 2, (to - from + 1) * 2);
}

std::string Text(const nlohmann::json& screen, int row) { return screen["rows"][row - 1]; }

// Columns `from` to `to` of a row, counted in characters rather than UTF-8 bytes.
std::string Cells(const nlohmann::json& screen, int row, int from, int to) {
  std::string r = Text(screen, row), out;
  int column = 1;
  for (size_t i = 0; i < r.size(); ++column) {
    auto c = static_cast<unsigned char>(r[i]);
    size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    if (column >= from && column <= to) out += r.substr(i, n);
    i += n;
  }
  return out;
}

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(InstallMenu, BarMovesWithoutWrapAndIgnoresEsc) {
  InstallRun run = RunInstall("install_menu",
                              "screen %D/start.json\nkey Up\nscreen %D/up.json\n"
                              "keys Down Down Down Down Down Down\nkey Esc\nscreen %D/last.json\n"
                              "key Up\nkey Enter\nkey Space\nscreen %D/back.json\n");
  EXPECT_EQ(run.result.status, 3) << run.result.err;
  std::string bar = Repeat("97", 24), plain = Repeat("70", 24);
  for (const char* name : {"start.json", "up.json"}) {
    nlohmann::json s = run.Screen(name);
    ASSERT_FALSE(s.is_null()) << name;
    EXPECT_EQ(Attrs(s, 10, 28, 51), bar) << name;
    EXPECT_EQ(Attrs(s, 11, 28, 51), plain) << name;
    EXPECT_EQ(Attrs(s, 10, 27, 27), "70") << name;  // the bar leaves the entry's first blank
  }
  nlohmann::json last = run.Screen("last.json");
  EXPECT_EQ(Attrs(last, 14, 28, 51), bar);
  for (int row = 10; row <= 13; ++row) EXPECT_EQ(Attrs(last, row, 28, 51), plain) << row;
  // The contact address (entry 4), left with a key: the bar is back on entry 1.
  nlohmann::json back = run.Screen("back.json");
  EXPECT_EQ(Attrs(back, 10, 28, 51), bar);
  EXPECT_EQ(Attrs(back, 13, 28, 51), plain);
  EXPECT_EQ(Cells(back, 13, 27, 53), "  AUTOREN KONTAKTADRESSE   ");
}

TEST(InstallMenu, TitleBox) {
  InstallRun run = RunInstall("install_title", "screen %D/start.json\n");
  nlohmann::json s = run.Screen("start.json");
  ASSERT_FALSE(s.is_null());
  // Rows 5 to 19, columns 12 to 68.
  auto box = [&](int row) { return Cells(s, row, 12, 68); };
  EXPECT_EQ(box(5), " ┌" + Repeat("─", 53) + "┐ ");
  EXPECT_EQ(box(6), " │ I N S T A L L  1.75" + std::string(33, ' ') + "│ ");
  EXPECT_EQ(box(7), "╒" + Repeat("═", 55) + "╕");
  EXPECT_EQ(box(8), "│" + std::string(55, ' ') + "│");
  EXPECT_EQ(box(10), "│" + std::string(14, ' ') + "  PROGRAMM  INSTALLIEREN   " +
                         std::string(14, ' ') + "│");
  EXPECT_EQ(box(17), "╘" + Repeat("═", 55) + "╛");
  EXPECT_EQ(Cells(s, 18, 12, 15), " │ F");
  EXPECT_EQ(Cells(s, 19, 12, 67), " └" + Repeat("─", 53) + "┘");
  EXPECT_EQ(Attrs(s, 19, 67, 67), "70");
  EXPECT_EQ(Attrs(s, 8, 12, 12), "70");
  EXPECT_EQ(Attrs(s, 20, 10, 66), Repeat("44", 57));  // the shadow
  nlohmann::json state = run.Screen("state.json");
  EXPECT_EQ(state["palette"][4], (std::vector<int>{0, 0, 34}));
  EXPECT_FALSE(s["cursor"]["visible"]);
}

TEST(InstallMenu, ExitScreen) {
  InstallRun run = RunInstall("install_exit", "key Esc\nkeys Down Down Down Down\nkey Enter\n");
  ASSERT_EQ(run.result.status, 0) << run.result.err;
  nlohmann::json s = run.Screen("end.json");
  ASSERT_FALSE(s.is_null());
  EXPECT_EQ(Text(s, 1), "INSTALLATION ZECHOMAT 1.00 BEENDET.." + std::string(44, ' '));
  for (int row = 2; row <= 25; ++row) EXPECT_EQ(Text(s, row), std::string(80, ' ')) << row;
  EXPECT_EQ(Attrs(s, 1, 1, 80), Repeat("07", 80));
  EXPECT_EQ(s["cursor"]["row"], 3);
  EXPECT_EQ(s["cursor"]["col"], 1);
  EXPECT_TRUE(s["cursor"]["visible"]);
  nlohmann::json state = run.Screen("state.json");
  EXPECT_EQ(state["palette"][4], (std::vector<int>{42, 0, 0}));
  EXPECT_EQ(state["exitCode"], 0);
}

TEST(InstallProgram, ToANewDirectoryOnAnotherDrive) {
  std::string d = ts::TempDir("install_drive_d");
  InstallRun run =
      RunInstall("install_to_d",
                 "key Enter\nkey Ctrl-L\ntype d:\\spiele\\zecho\nscreen %D/typed.json\n"
                 "key Enter\nkey Esc\nscreen %D/ask.json\nkey j\nscreen %D/done.json\n"
                 "keys Down Down Down Down\nkey Enter\n",
                 {{"RETROPC_DRIVE_D", d}});
  ASSERT_EQ(run.result.status, 0) << run.result.err;
  nlohmann::json typed = run.Screen("typed.json");
  ASSERT_FALSE(typed.is_null());
  EXPECT_EQ(Cells(typed, 10, 30, 45), "C:\\             ");  // the source path
  EXPECT_EQ(Cells(typed, 12, 30, 48), "D:\\SPIELE\\ZECHO    ");
  EXPECT_EQ(Attrs(typed, 12, 29, 63), Repeat("43", 35));
  EXPECT_EQ(Cells(typed, 16, 16, 39), "PFAD EINGEBEN oder [ESC]");
  EXPECT_EQ(Cells(run.Screen("ask.json"), 16, 16, 38), "VERZEICHNIS NEU ANLEGEN");

  nlohmann::json done = run.Screen("done.json");  // the menu is back
  EXPECT_EQ(Cells(done, 10, 27, 53), "  PROGRAMM  INSTALLIEREN   ");

  std::string target = d + "/SPIELE/ZECHO";
  for (const std::string& name : kInstalled) {
    if (!fs::exists(run.disk + "/" + name)) continue;  // not built yet
    ASSERT_TRUE(fs::exists(target + "/" + name)) << name;
    EXPECT_EQ(ts::ReadFile(target + "/" + name), ts::ReadFile(run.disk + "/" + name)) << name;
    auto delta =
        fs::last_write_time(target + "/" + name) - fs::last_write_time(run.disk + "/" + name);
    EXPECT_LE(std::abs(std::chrono::duration_cast<std::chrono::seconds>(delta).count()), 2) << name;
  }
  nlohmann::json state = run.Screen("state.json");
  EXPECT_EQ(state["drive"], "D:");
  EXPECT_EQ(state["dir"], "D:\\SPIELE\\ZECHO");
}

TEST(InstallProgram, EscInTheTargetCopiesNothing) {
  std::string d = ts::TempDir("install_esc_d");
  InstallRun run = RunInstall("install_esc", "key Enter\nkey Esc\nscreen %D/menu.json\n",
                              {{"RETROPC_DRIVE_D", d}});
  nlohmann::json menu = run.Screen("menu.json");
  ASSERT_FALSE(menu.is_null());
  EXPECT_EQ(Cells(menu, 10, 27, 53), "  PROGRAMM  INSTALLIEREN   ");
  EXPECT_EQ(Attrs(menu, 10, 28, 51), Repeat("97", 24));
  EXPECT_FALSE(fs::exists(run.disk + "/ZECHOMAT"));
}

TEST(Documentation, PrintsWithAMarginToTheFilePrinter) {
  InstallRun run =
      RunInstall("install_print", "keys Down Down\nkey Enter\nwait 100000\nscreen %D/menu.json\n",
                 {{"RETROPC_LPT1", "file:%D/lpt1.txt"}});
  EXPECT_EQ(run.result.status, 3) << run.result.err;
  std::string doc = ts::ReadFile(run.disk + "/ZECHOMAT.DOC");
  ASSERT_FALSE(doc.empty());
  std::string expected = "\r\n";
  for (size_t at = 0; at < doc.size();) {
    size_t end = doc.find("\r\n", at);
    expected += "    " + doc.substr(at, end - at) + "\r\n";
    at = end == std::string::npos ? doc.size() : end + 2;
  }
  EXPECT_EQ(ts::ReadFile(run.dir + "/lpt1.txt"), expected);
  nlohmann::json menu = run.Screen("menu.json");
  ASSERT_FALSE(menu.is_null());
  EXPECT_EQ(Attrs(menu, 10, 28, 51), Repeat("97", 24));
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
constexpr bool kAddressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool kAddressSanitizer = false;
#endif

// Runs INSTALL on a copy of the disk whose documentation is one line of
// `size` bytes (a sparse file) and a short second one: it views the text and
// prints it to `printer`, confined to 256 MB of address space (not under
// AddressSanitizer, which reserves far more).
InstallRun ViewAndPrintAHugeLine(const std::string& name, std::streamoff size,
                                 const std::string& printer) {
  auto hugeLine = [size](const std::string& disk) {
    std::ofstream out(disk + "/ZECHOMAT.DOC", std::ios::binary | std::ios::trunc);
    out << "ANFANG";
    out.seekp(size);
    out << "\r\nZWEITE ZEILE\r\n";
  };
  struct rlimit before {};
  getrlimit(RLIMIT_AS, &before);
  if (!kAddressSanitizer) {
    struct rlimit confined = before;
    confined.rlim_cur = 256ul << 20;
    EXPECT_EQ(setrlimit(RLIMIT_AS, &confined), 0);
  }
  InstallRun run = RunInstall(name,
                              "key Down\nkey Enter\nscreen %D/doc.json\nkey Esc\n"
                              "key Down\nkey Down\nkey Enter\nwait 100000\nscreen %D/menu.json\n",
                              {{"RETROPC_LPT1", printer}}, hugeLine);
  setrlimit(RLIMIT_AS, &before);
  fs::remove(run.disk + "/ZECHOMAT.DOC");
  return run;
}

// The viewer keeps 80 characters of a line, the printer hands it on in parts,
// and the spooler's job goes to its command through a file: however long a
// line is, the run takes far less host memory than the line.
TEST(Documentation, AHugeLineViewsAndPrintsInBoundedMemory) {
  const struct {
    const char* name;
    std::streamoff size;
    const char* printer;
  } cases[] = {
      {"file", std::streamoff{1} << 31, "file:/dev/null"},
      {"spooler", std::streamoff{300} << 20, "pipe:cat >/dev/null"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    InstallRun run =
        ViewAndPrintAHugeLine(std::string("install_huge_line_") + c.name, c.size, c.printer);
    EXPECT_EQ(run.result.status, 3) << run.result.err;
    nlohmann::json shown = run.Screen("doc.json");
    ASSERT_FALSE(shown.is_null());
    EXPECT_EQ(Text(shown, 2).substr(0, 6), "ANFANG");
    EXPECT_EQ(Text(shown, 3).substr(0, 13), "ZWEITE ZEILE ");
    nlohmann::json menu = run.Screen("menu.json");
    ASSERT_FALSE(menu.is_null());
    EXPECT_EQ(Attrs(menu, 10, 28, 51), Repeat("97", 24));
  }
}

}  // namespace
