// SPDX-License-Identifier: GPL-2.0-or-later
// The figures the manual (ZECHOMAT.DOC) states, against the files of each form
// it ships in: an installed build and the Debian package made from this build,
// and the web disk when it is built. The space the seven files take, the
// versions the programs show, and the files the disk holds.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "support/headless.h"

namespace fs = std::filesystem;
namespace ts = testing_support;

namespace {

// The manual as UTF-8, its lines joined by LF.
std::string Manual() {
  const std::string doc = ts::ReadFile(std::string(DISK_DIR) + "/ZECHOMAT.DOC");
  std::string text, line;
  for (char c : doc) {
    if (c == '\r') continue;
    if (c != '\n') {
      line += c;
      continue;
    }
    text += pc::Utf8FromCp437(line) + "\n";  // the table of CP437 would draw the LF as a glyph
    line.clear();
  }
  return text + pc::Utf8FromCp437(line);
}

// The first group of `pattern` in the manual, or "" when it is not there.
std::string Stated(const std::string& manual, const std::string& pattern) {
  std::smatch m;
  return std::regex_search(manual, m, std::regex(pattern)) ? m[1].str() : "";
}

int Shell(const std::string& command, const std::string& log) {
  const int rc = std::system((command + " >" + ts::Quoted(log) + " 2>&1").c_str());
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

struct Form {
  std::string name;
  std::string disk;   // the folder with the disk's files, "" when this form is not made here
  bool programs;      // the disk holds the programs themselves (not the web page's notes)
};

// Makes the installed forms from this build under `dir`.
std::vector<Form> Forms(const std::string& dir) {
  std::vector<Form> forms;
  const std::string prefix = dir + "/prefix";
  const int installed = Shell(ts::Quoted(CMAKE_COMMAND) + " --install " + ts::Quoted(BUILD_DIR) +
                                  " --prefix " + ts::Quoted(prefix),
                              dir + "/install.log");
  EXPECT_EQ(installed, 0) << ts::ReadFile(dir + "/install.log");
  forms.push_back({"an installed build", prefix + "/lib/zechomat", true});

  const std::string package = dir + "/package", root = dir + "/root";
  const int packed = Shell(ts::Quoted(CPACK_COMMAND) + " -G DEB --config " +
                               ts::Quoted(std::string(BUILD_DIR) + "/CPackConfig.cmake") + " -B " +
                               ts::Quoted(package),
                           dir + "/cpack.log");
  EXPECT_EQ(packed, 0) << ts::ReadFile(dir + "/cpack.log");
  std::string deb;
  if (fs::exists(package))
    for (const auto& entry : fs::directory_iterator(package))
      if (entry.path().extension() == ".deb") deb = entry.path();
  EXPECT_FALSE(deb.empty()) << ts::ReadFile(dir + "/cpack.log");
  if (!deb.empty()) {
    EXPECT_EQ(Shell("dpkg-deb -x " + ts::Quoted(deb) + " " + ts::Quoted(root), dir + "/x.log"), 0)
        << ts::ReadFile(dir + "/x.log");
  }
  forms.push_back({"the Debian package", root + "/usr/lib/zechomat", true});

  const std::string web = std::string(BUILD_DIR) + "/web/disk";
  forms.push_back({"the web disk", fs::exists(web) ? web : "", false});
  return forms;
}

std::string Version(const std::string& text, const std::string& pattern) {
  std::smatch m;
  return std::regex_search(text, m, std::regex(pattern)) ? m[1].str() : "(none)";
}

// What the programs of `disk` show of their versions.
struct Shown {
  std::string zechomatInfo, zechomatExit, installTitle, installExit;
};

Shown ShownBy(const std::string& disk, const std::string& dir) {
  Shown shown;
  ts::RunResult z = ts::RunHeadless(disk + "/ZECHOMAT.EXE",
                                    "click 140 45\nwait 20\nkey Esc\nwait 20\nclick 20 40\nwait 100\n",
                                    {{"RETROPC_TRACE", dir + "/trace.jsonl"},
                                     {"RETROPC_SCREEN", dir + "/zechomat.json"}});
  EXPECT_EQ(z.status, 0) << z.err;
  for (const auto& t : ts::ReadJsonLines(dir + "/trace.jsonl"))
    if (t.is_object() && t["op"] == "text" && t["x"] == 326 && t["y"] == 205)
      shown.zechomatInfo = t["text"];
  nlohmann::json end = ts::ReadJson(dir + "/zechomat.json");
  shown.zechomatExit = "(none)";
  if (end.is_object())
    for (const auto& row : end["rows"]) {
      const std::string version = Version(row.get<std::string>(), R"(Z E C H O M A T   (\S+))");
      if (version != "(none)") shown.zechomatExit = version;
    }

  ts::RunResult i = ts::RunHeadless(disk + "/INSTALL.EXE",
                                    "screen " + dir + "/title.json\nkeys Down Down Down Down\nkey Enter\n",
                                    {{"RETROPC_SCREEN", dir + "/install.json"}});
  EXPECT_EQ(i.status, 0) << i.err;
  nlohmann::json title = ts::ReadJson(dir + "/title.json"), last = ts::ReadJson(dir + "/install.json");
  if (title.is_object())
    shown.installTitle = Version(title["rows"][5].get<std::string>(), R"(I N S T A L L  (\S+))");
  if (last.is_object())
    shown.installExit = Version(last["rows"][0].get<std::string>(), R"(INSTALLATION ZECHOMAT (\S+) )");
  return shown;
}

TEST(ManualFigures, EqualTheShippedFilesInEveryForm) {
  const std::string manual = Manual();
  ASSERT_FALSE(manual.empty());
  const std::string dir = ts::TempDir("manual_figures");

  // The disk's files as the manual lists them under INSTALLATION.
  std::set<std::string> listed;
  const std::regex entry(R"(\n      ([A-Z0-9]+\.(EXE|ICN|LEX|DOC|ZEC))   )");
  for (std::sregex_iterator m(manual.begin(), manual.end(), entry), end; m != end; ++m)
    listed.insert((*m)[1]);
  EXPECT_EQ(listed.size(), 7u) << "the manual speaks of seven files";
  EXPECT_NE(manual.find("die sieben Dateien"), std::string::npos);

  const std::string space = Stated(manual, R"(höchstens (\d+,\d) MB Platz auf der Festplatte)");
  ASSERT_FALSE(space.empty()) << "no size figure in the manual";
  const std::uintmax_t tenths = std::stoul(space.substr(0, space.find(','))) * 10 +
                                std::stoul(space.substr(space.find(',') + 1));

  for (const Form& form : Forms(dir)) {
    SCOPED_TRACE(form.name);
    if (form.disk.empty()) {
      std::printf("%s is not built here; its figures are not checked\n", form.name.c_str());
      continue;
    }
    // Contents: the seven files the manual lists, and INSTALL.EXE that copies them.
    std::set<std::string> held;
    for (const auto& file : fs::directory_iterator(form.disk)) {
      // A web server's compressed copies beside a file are not files of the disk.
      std::string ext = file.path().extension();
      if (!form.programs && (ext == ".br" || ext == ".gz")) continue;
      held.insert(file.path().filename());
    }
    std::set<std::string> expected = listed;
    expected.insert("INSTALL.EXE");
    EXPECT_EQ(held, expected);

    // Space: in MB of 1024 x 1024 bytes, the seven files take at most the
    // figure; where the programs themselves are on the disk, the figure is
    // their size rounded up to a tenth, not a looser one.
    std::uintmax_t bytes = 0;
    for (const std::string& name : listed)
      if (fs::exists(form.disk + "/" + name)) bytes += fs::file_size(form.disk + "/" + name);
    const std::uintmax_t taken = (bytes * 10 + 1024 * 1024 - 1) / (1024 * 1024);
    if (form.programs)
      EXPECT_EQ(taken, tenths) << bytes << " bytes, the manual says at most " << space << " MB";
    else
      EXPECT_LE(taken, tenths) << bytes << " bytes, the manual says at most " << space << " MB";
    if (!form.programs) continue;

    // Versions: each one the manual names, as the programs of this form show it.
    const Shown shown = ShownBy(form.disk, dir);
    struct Claim {
      const char* what;
      std::string stated, shown;
    } claims[] = {
        {"the manual's title", Stated(manual, R"(Z E C H O M A T   (\S+)   -   HANDBUCH)"),
         shown.zechomatExit},
        {"INFO", Stated(manual, R"(Version \((\S+)\) und Vertrieb)"), shown.zechomatInfo},
        {"ZECHOMAT's exit screen", Stated(manual, R"(Abschlussbild noch einmal die Version (\S+)\.)"),
         shown.zechomatExit},
        {"INSTALL's title box", Stated(manual, R"(Version von INSTALL, (\S+)\.)"),
         shown.installTitle},
        {"INSTALL's last line", Stated(manual, R"x(nennen noch "ZECHOMAT (\S+)")x"), shown.installExit},
        {"the copy INSTALL makes", Stated(manual, R"(diese Ausgabe, ZECHOMAT (\S+),)"),
         shown.zechomatExit},
    };
    for (const Claim& c : claims) {
      EXPECT_FALSE(c.stated.empty()) << c.what << ": the manual names no version";
      EXPECT_EQ(c.stated, c.shown) << c.what;
    }
  }
  // The package carries the version of the manual's title.
  std::string deb;
  for (const auto& file : fs::directory_iterator(dir + "/package"))
    if (file.path().extension() == ".deb") deb = file.path().filename();
  EXPECT_NE(deb.find("_" + Stated(manual, R"(Z E C H O M A T   (\S+)   -)") + "_"), std::string::npos)
      << deb;
}

}  // namespace
