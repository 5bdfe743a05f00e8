// SPDX-License-Identifier: GPL-2.0-or-later
// The installation procedure's services: paths, directories, copying, error texts.
#include "install/procedure.h"

#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "install/documentation.h"
#include "install/install_test.h"
#include "install/menu.h"
#include "platform/cp437.h"
#include "platform/dos.h"

namespace fs = std::filesystem;

namespace {

using install_test::ScreenText;

class ProcedureTest : public install_test::InstallTest {
 protected:
  void SetUp() override {
    PowerOn("install_procedure");
    FindSourcePath();
    pc::crt::Window(14, 8, 66, 16);
  }
  void WriteSource(const std::string& name, size_t size) {
    std::ofstream f(dir_ + "/c/" + name, std::ios::binary);
    for (size_t i = 0; i < size; ++i) f.put(static_cast<char>(i * 7 + 3));
  }
};

// Powering on gives the installer its memory as loading it leaves it.
TEST_F(ProcedureTest, EveryPowerOnStartsTheInstallerAfresh) {
  ProcedureModule().TargetPath = "D:\\ZIEL\\";
  ProcedureModule().TargetNames[0] = "ANDERS.EXE";
  ProcedureModule().ProgressCells = 9;
  MenuModule().QuitFlag = true;
  MenuModule().LastKey = 'x';
  const char line[80] = "ZEILE";
  AppendDocLine(line, 5);
  ASSERT_NE(DocumentationModule().DocHead, nullptr);

  pc::PowerOn(pc::CurrentConfig(), {});
  EXPECT_EQ(ProcedureModule().SourcePath, "");
  EXPECT_EQ(ProcedureModule().TargetPath, "");
  EXPECT_EQ(ProcedureModule().TargetNames, ProcedureModule().SourceNames);
  EXPECT_EQ(ProcedureModule().TargetNames[0], "ZECHOMAT.EXE");
  EXPECT_EQ(ProcedureModule().ProgressCells, 0);
  EXPECT_FALSE(MenuModule().QuitFlag);
  EXPECT_EQ(MenuModule().LastKey, 0);
  EXPECT_EQ(DocumentationModule().DocHead, nullptr);
}

TEST_F(ProcedureTest, SourcePathIsTheProgramsDirectory) {
  EXPECT_EQ(ProcedureModule().SourcePath, "C:\\");
  fs::create_directories(dir_ + "/c/DISK");
  host::Settings s;
  static_cast<pc::Config&>(s) = pc::CurrentConfig();
  s.clock = host::Options::Clock::kVirtual;
  s.programHostPath = dir_ + "/c/DISK/INSTALL.EXE";
  host::PowerOn(s);
  FindSourcePath();
  EXPECT_EQ(ProcedureModule().SourcePath, "C:\\DISK\\");
}

TEST_F(ProcedureTest, DosErrorTexts) {
  struct Case {
    const char* what;
    bool (*provoke)();
    const char* text;
  } cases[] = {
      {"missing file", [] { return pc::dos::Open("C:\\FEHLT.TXT", pc::dos::Access::kRead) >= 0; },
       "FEHLER: DATEI NICHT GEFUNDEN"},
      {"missing path",
       [] { return pc::dos::Open("C:\\NIRGEND\\FEHLT.TXT", pc::dos::Access::kRead) >= 0; },
       "FEHLER: PFAD NICHT GEFUNDEN"},
      {"empty search", [] { return pc::dos::FindFirst("C:\\*.XYZ", 63); },
       "FEHLER: KEINE WEITEREN DATEIEN"},
      {"existing directory", [] { return pc::dos::MakeDir("C:\\"); }, "FEHLER: ZUGRIFF VERWEIGERT"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(c.provoke()) << c.what;
    EXPECT_EQ(pc::Utf8FromCp437(DosErrorText()), c.text) << c.what;
  }
}

TEST_F(ProcedureTest, DrivesAndDirectories) {
  EXPECT_TRUE(DriveReady("C:"));
  EXPECT_TRUE(DriveReady("D:"));  // empty but readable
  EXPECT_FALSE(DriveReady("Q:"));
  EXPECT_TRUE(DirExists("D:\\"));
  EXPECT_FALSE(DirExists("D:\\A\\"));

  EXPECT_TRUE(MakeDirPath("D:\\A\\B\\C\\"));
  EXPECT_TRUE(fs::is_directory(dir_ + "/d/A/B/C"));
  EXPECT_TRUE(MakeDirPath("D:\\A\\B\\C\\"));  // levels that exist are passed over
  EXPECT_TRUE(MakeDirPath("D:\\A\\X\\"));
  EXPECT_TRUE(fs::is_directory(dir_ + "/d/A/X"));
  EXPECT_TRUE(MakeDirPath("D:\\"));

  std::ofstream(dir_ + "/d/DATEI").put('x');  // a file where a directory should go
  EXPECT_FALSE(MakeDirPath("D:\\DATEI\\UNTER\\"));
  EXPECT_FALSE(MakeDirPath("Q:\\A\\"));
}

TEST_F(ProcedureTest, CopyKeepsBytesAndDateAndCountsCells) {
  struct Case {
    size_t size;
    int cells;
  } cases[] = {{0, 1}, {100, 2}, {8192, 2}, {8193, 3}, {3 * 8192 + 5, 5}};
  fs::create_directories(dir_ + "/d/ZIEL");
  ProcedureModule().TargetPath = "D:\\ZIEL\\";
  for (const Case& c : cases) {
    WriteSource("QUELLE.BIN", c.size);
    auto stamp = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
    fs::last_write_time(dir_ + "/c/QUELLE.BIN", stamp);
    ProcedureModule().ProgressCells = 0;
    ASSERT_TRUE(CopyInstallFile("QUELLE.BIN", "ZIEL.BIN")) << c.size;
    EXPECT_EQ(ProcedureModule().ProgressCells, c.cells) << c.size;
    EXPECT_EQ(testing_support::ReadFile(dir_ + "/d/ZIEL/ZIEL.BIN"),
              testing_support::ReadFile(dir_ + "/c/QUELLE.BIN"))
        << c.size;
    auto delta = fs::last_write_time(dir_ + "/d/ZIEL/ZIEL.BIN") - stamp;
    EXPECT_LE(std::abs(std::chrono::duration_cast<std::chrono::seconds>(delta).count()), 2);
    // The cells drawn so far on row 14 from column 16.
    EXPECT_EQ(ScreenText(14, 16, 15 + c.cells), [&] {
      std::string s;
      for (int k = 0; k < c.cells; ++k) s += "▓";
      return s;
    }()) << c.size;
    // Drawn in the colours the message line left set: blue on light grey.
    EXPECT_EQ(install_test::Attribute(14, 15 + c.cells), 0x71) << c.size;
    EXPECT_EQ(ScreenText(16, 16, 32), "SCHREIBE ZIEL.BIN");
  }
}

TEST_F(ProcedureTest, FailedCopies) {
  fs::create_directories(dir_ + "/d/ZIEL");
  ProcedureModule().TargetPath = "D:\\ZIEL\\";
  EXPECT_FALSE(CopyInstallFile("FEHLT.ZEC", "FEHLT.ZEC"));
  EXPECT_EQ(DosErrorText(), "FEHLER: DATEI NICHT GEFUNDEN");
  EXPECT_FALSE(fs::exists(dir_ + "/d/ZIEL/FEHLT.ZEC"));

  WriteSource("QUELLE.BIN", 10);
  ProcedureModule().TargetPath = "D:\\WEG\\";
  EXPECT_FALSE(CopyInstallFile("QUELLE.BIN", "QUELLE.BIN"));
  EXPECT_EQ(DosErrorText(), "FEHLER: PFAD NICHT GEFUNDEN");

  ProcedureModule().TargetPath =
      ProcedureModule().SourcePath;  // started from the target itself: nothing is touched
  std::string before = testing_support::ReadFile(dir_ + "/c/QUELLE.BIN");
  EXPECT_FALSE(CopyInstallFile("QUELLE.BIN", "QUELLE.BIN"));
  EXPECT_EQ(testing_support::ReadFile(dir_ + "/c/QUELLE.BIN"), before);
}

// A reinstallation onto a disk without room for the new program: the copy
// fails with a write fault, and the installed program stays as it was, whole.
TEST_F(ProcedureTest, ACopyOntoAFullDiskKeepsTheInstalledFile) {
  const std::string target = dir_ + "/d/ZIEL";
  fs::create_directories(target);
  if (mount("tmpfs", target.c_str(), "tmpfs", 0, "size=128k") != 0)
    GTEST_SKIP() << "cannot mount a small file system: " << std::strerror(errno);
  struct Unmount {
    std::string at;
    ~Unmount() { umount2(at.c_str(), MNT_DETACH); }
  } unmount{target};
  const std::string installed(40000, 'i');
  std::ofstream(target + "/ZECHOMAT.EXE", std::ios::binary) << installed;
  WriteSource("ZECHOMAT.EXE", 200000);
  ProcedureModule().TargetPath = "D:\\ZIEL\\";
  EXPECT_FALSE(CopyInstallFile("ZECHOMAT.EXE", "ZECHOMAT.EXE"));
  EXPECT_EQ(DosErrorText(), "FEHLER: SCHREIBFEHLER");
  EXPECT_TRUE(testing_support::ReadFile(target + "/ZECHOMAT.EXE") == installed);
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(target)) names.push_back(e.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"ZECHOMAT.EXE"});
}

}  // namespace
