// SPDX-License-Identifier: GPL-2.0-or-later
// DOS paths on host directories: mapping, visibility, confinement, errors.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host_dir.h"
#include "support/trace.h"
#include "platform/cp437.h"
#include "platform/dos.h"
#include "host/attach.h"
#include "platform/host.h"
#include "platform/trace.h"
#include "support/headless.h"

namespace {

namespace fs = std::filesystem;
using namespace pc::dos;

class DosPaths : public HostDirTest {
 protected:
  void SetUp() override {
    MakeTop("dos_paths");
    fs::create_directory(top_ + "/c");
    fs::create_directory(top_ + "/d");
    settings_.clock = host::Options::Clock::kVirtual;
    settings_.drives[2] = top_ + "/c";
    settings_.drives[3] = top_ + "/d";
    settings_.programHostPath = top_ + "/c/ZECHOMAT.EXE";
    Apply();
  }
  void Apply() { host::PowerOn(settings_); }
  // The content of a DOS file, or "<error N>".
  std::string ReadDos(const std::string& path) {
    int h = Open(path, Access::kRead);
    if (h < 0) return "<error " + std::to_string(ExtendedError()) + ">";
    char buffer[256];
    int n = Read(h, buffer, sizeof buffer);
    Close(h);
    return std::string(buffer, n > 0 ? n : 0);
  }

  host::Settings settings_;
};

TEST_F(DosPaths, NamesMatchHostEntriesCaseInsensitively) {
  Put("c/readme.txt", "root");
  Put("c/Sub/Data.Zec", "sub");
  for (const char* path : {"C:\\README.TXT", "c:\\readme.txt", "README.TXT", "\\ReadMe.Txt",
                           "C:/README.TXT", "C:\\SUB\\..\\README.TXT", "C:\\.\\README.TXT"})
    EXPECT_EQ(ReadDos(path), "root") << path;
  EXPECT_EQ(ReadDos("C:\\SUB\\DATA.ZEC"), "sub");
  ASSERT_TRUE(ChangeDir("sub"));
  EXPECT_EQ(CurrentDir(2), "SUB");
  EXPECT_EQ(ReadDos("data.zec"), "sub");
  EXPECT_EQ(ReadDos("..\\README.TXT"), "root");
}

TEST_F(DosPaths, HostNamesThatAreNot83AreInvisible) {
  for (const char* name : {"longfilename.txt", "a.b.c", "x.toolong", "trail.", ".hidden"})
    Put(std::string("c/") + name, "x");
  EXPECT_EQ(ReadDos("C:\\LONGFILENAME.TXT"), "<error 2>");  // cut to LONGFILE.TXT
  EXPECT_EQ(ReadDos("C:\\X.TOOLONG"), "<error 2>");
  FindData found;
  SetDta(&found);
  EXPECT_FALSE(FindFirst("C:\\*.*", 0x3F));
  EXPECT_EQ(ExtendedError(), kNoMoreFiles);
}

TEST_F(DosPaths, CreatedNamesAreUpperCase83OnTheHost) {
  Put("c/sub/keep", "");
  int h = Create("c:\\sub\\neu.txt");
  ASSERT_GE(h, 0);
  Close(h);
  EXPECT_TRUE(fs::exists(top_ + "/c/sub/NEU.TXT"));
  h = Create("C:\\LongFileName.Text");  // DOS cuts long names
  ASSERT_GE(h, 0);
  Close(h);
  EXPECT_TRUE(fs::exists(top_ + "/c/LONGFILE.TEX"));
  ASSERT_TRUE(MakeDir("c:\\Neuer"));
  EXPECT_TRUE(fs::is_directory(top_ + "/c/NEUER"));
  h = Create("C:\\müll.zec"_cp.view());
  ASSERT_GE(h, 0);
  Close(h);
  EXPECT_TRUE(fs::exists(top_ + "/c/MÜLL.ZEC"));
  EXPECT_EQ(ReadDos("C:\\MÜLL.ZEC"_cp), "");
}

TEST_F(DosPaths, NothingOutsideTheDriveIsReached) {
  Put("secret.txt", "outside");
  Put("outdir/file.txt", "outside");
  Put("c/inside.txt", "inside");
  fs::create_symlink(top_ + "/outdir", top_ + "/c/OUT");
  fs::create_symlink(top_ + "/secret.txt", top_ + "/c/LINK.TXT");
  fs::create_symlink(top_ + "/c/inside.txt", top_ + "/c/ALIAS.TXT");

  EXPECT_EQ(ReadDos("C:\\..\\SECRET.TXT"), "<error 2>");
  EXPECT_EQ(ReadDos("C:\\..\\..\\C\\INSIDE.TXT"), "<error 3>");
  EXPECT_EQ(ReadDos("C:\\OUT\\FILE.TXT"), "<error 3>");
  EXPECT_EQ(ReadDos("C:\\LINK.TXT"), "<error 2>");
  EXPECT_EQ(ReadDos("C:\\ALIAS.TXT"), "inside");
  fs::create_symlink(top_ + "/gone.txt", top_ + "/c/GONE.TXT");
  for (const char* link : {"C:\\LINK.TXT", "C:\\GONE.TXT"}) {
    EXPECT_LT(Create(link), 0) << link;
    EXPECT_EQ(ExtendedError(), kAccessDenied) << link;
  }
  EXPECT_EQ(Get("secret.txt"), "outside");
  EXPECT_FALSE(fs::exists(top_ + "/gone.txt"));

  int h = Create("C:\\..\\..\\ESCAPE.TXT");
  ASSERT_GE(h, 0);
  Close(h);
  EXPECT_TRUE(fs::exists(top_ + "/c/ESCAPE.TXT"));
  EXPECT_FALSE(fs::exists(top_ + "/ESCAPE.TXT"));
  EXPECT_TRUE(ChangeDir(".."));
  EXPECT_EQ(CurrentDir(2), "");
  EXPECT_FALSE(ChangeDir("OUT"));
}

// Host files named like a device are never what a device name reaches.
TEST_F(DosPaths, DeviceNamesNeverReachAHostFile) {
  for (const char* name : {"prn.zec", "LPT1", "nul.txt", "sub/lpt1.zec"})
    Put(std::string("c/") + name, "keep");
  FindData found;
  SetDta(&found);
  for (const char* path : {"C:\\PRN.ZEC", "LPT1", "C:\\NUL.TXT", "C:\\SUB\\LPT1.ZEC", "prn"}) {
    EXPECT_FALSE(Delete(path)) << path;
    EXPECT_EQ(ExtendedError(), kAccessDenied) << path;
    ASSERT_TRUE(FindFirst(path, 0x3F)) << path;
    EXPECT_EQ(found.attribute, kDevice) << path;
    EXPECT_EQ(found.size, 0u) << path;
    EXPECT_FALSE(FindNext()) << path;
  }
  EXPECT_EQ(found.name, "PRN");
  for (const char* name : {"prn.zec", "LPT1", "nul.txt", "sub/lpt1.zec"})
    EXPECT_EQ(Get(std::string("c/") + name), "keep") << name;
  // A search through a missing directory still fails as DOS fails it.
  EXPECT_FALSE(FindFirst("C:\\NODIR\\NUL", 0x3F));
  EXPECT_EQ(ExtendedError(), kPathNotFound);
}

struct ErrorCase {
  const char* call;
  const char* path;
  uint16_t error;
};

TEST_F(DosPaths, FailingCallsSetTheErrorDosGives) {
  Put("c/file.txt", "x");
  Put("c/sub/keep", "");
  settings_.drives[4] = top_ + "/missing";  // E: is mapped but its directory is gone
  Apply();
  const ErrorCase cases[] = {
      {"open", "C:\\NOSUCH.TXT", kFileNotFound},
      {"open", "C:\\NODIR\\FILE.TXT", kPathNotFound},
      {"open", "C:\\FILE.TXT\\X", kPathNotFound},
      {"open", "Q:\\FILE.TXT", kInvalidDrive},
      {"open", "E:\\FILE.TXT", kNotReady},
      {"open", "C:\\A*B.TXT", kFileNotFound},
      {"open", "C:\\A.B.C", kFileNotFound},
      {"open", "C:\\BAD|DIR\\FILE.TXT", kPathNotFound},
      {"open", "C:\\SUB", kAccessDenied},
      {"open", "C:\\SUB\\", kPathNotFound},
      {"create", "C:\\A?.TXT", kPathNotFound},
      {"create", "C:\\X<Y.TXT", kPathNotFound},
      {"create", "C:\\NODIR\\NEW.TXT", kPathNotFound},
      {"create", "C:\\SUB", kAccessDenied},
      {"create", "Q:\\NEW.TXT", kInvalidDrive},
      {"mkdir", "C:\\SUB", kAccessDenied},
      {"mkdir", "C:\\FILE.TXT", kAccessDenied},
      {"mkdir", "C:\\NODIR\\NEW", kPathNotFound},
      {"mkdir", "C:\\A;B", kPathNotFound},
      {"chdir", "C:\\NOSUCH", kPathNotFound},
      {"chdir", "C:\\FILE.TXT", kPathNotFound},
      {"chdir", "Q:\\", kInvalidDrive},
      {"delete", "C:\\NOSUCH.TXT", kFileNotFound},
      {"delete", "C:\\SUB", kAccessDenied},
      {"find", "C:\\NODIR\\*.*", kPathNotFound},
      {"find", "C:\\*.XYZ", kNoMoreFiles},
      {"find", "Q:\\*.*", kInvalidDrive},
      {"find", "E:\\*.*", kNotReady},
  };
  FindData found;
  SetDta(&found);
  for (const ErrorCase& c : cases) {
    std::string call = c.call;
    bool ok = call == "open"     ? Open(c.path, Access::kRead) >= 0
              : call == "create" ? Create(c.path) >= 0
              : call == "mkdir"  ? MakeDir(c.path)
              : call == "chdir"  ? ChangeDir(c.path)
              : call == "delete" ? Delete(c.path)
                                 : FindFirst(c.path, 0x3F);
    EXPECT_FALSE(ok) << c.call << " " << c.path;
    EXPECT_EQ(ExtendedError(), c.error) << c.call << " " << c.path;
  }
  EXPECT_EQ(Get("c/file.txt"), "x");
  EXPECT_EQ(CurrentDir(2), "");
}

TEST_F(DosPaths, EachDriveKeepsItsCurrentDirectory) {
  Put("d/work/note.txt", "d-note");
  EXPECT_EQ(CurrentDrive(), 2);
  ASSERT_TRUE(ChangeDir("D:\\WORK"));
  EXPECT_EQ(CurrentDrive(), 2);  // chdir never switches drives
  EXPECT_EQ(CurrentDir(3), "WORK");
  EXPECT_EQ(ReadDos("D:NOTE.TXT"), "d-note");
  SelectDrive(3);
  EXPECT_EQ(CurrentDrive(), 3);
  EXPECT_EQ(ReadDos("NOTE.TXT"), "d-note");
  SelectDrive(16);  // Q: does not exist
  EXPECT_EQ(CurrentDrive(), 3);
  EXPECT_EQ(CurrentDir(16), "");
}

TEST_F(DosPaths, ProgramPathIsTheDosPathOfTheProgram) {
  EXPECT_EQ(ProgramPath(), "C:\\ZECHOMAT.EXE");
  Put("c/prog/zechomat.exe", "");
  settings_.programHostPath = top_ + "/c/prog/zechomat.exe";
  Apply();
  EXPECT_EQ(ProgramPath(), "C:\\PROG\\ZECHOMAT.EXE");
  settings_.programHostPath = top_ + "/d/INSTALL.EXE";
  Apply();
  EXPECT_EQ(ProgramPath(), "D:\\INSTALL.EXE");
  // A program outside every drive (installed, with C: the user's folder) runs
  // from C:'s root, so it finds its own files there.
  settings_.programHostPath = top_ + "/lib/zechomat/ZECHOMAT.EXE";
  Apply();
  EXPECT_EQ(ProgramPath(), "C:\\ZECHOMAT.EXE");
}

TEST_F(DosPaths, CallsThatNamePathsAreTracedWithTheFullPath) {
  Put("c/sub/data.zec", "x");
  std::string trace = top_ + "/trace.jsonl";
  testing_support::OpenTrace(trace);
  ChangeDir("sub");
  Close(Open("data.zec", Access::kRead));
  FindData found;
  SetDta(&found);
  FindFirst("..\\*.ZEC", 0x3F);
  MakeDir("D:\\NEU");
  Close(Open("prn", Access::kWrite));
  pc::trace::Close();
  auto lines = testing_support::ReadJsonLines(trace);
  ASSERT_EQ(lines.size(), 5u);
  auto line = [](const char* call, const char* path, bool ok, int error) {
    return nlohmann::json{
        {"op", "dos"}, {"call", call}, {"path", path}, {"ok", ok}, {"error", error}};
  };
  EXPECT_EQ(lines[0], line("chdir", "C:\\SUB", true, 0));
  EXPECT_EQ(lines[1], line("open", "C:\\SUB\\DATA.ZEC", true, 0));
  EXPECT_EQ(lines[2], line("find", "C:\\*.ZEC", false, 18));
  EXPECT_EQ(lines[3], line("mkdir", "D:\\NEU", true, 0));
  EXPECT_EQ(lines[4], line("open", "PRN", true, 0));
}

}  // namespace
