// SPDX-License-Identifier: GPL-2.0-or-later
// A folder drive replaces a file only with a complete one: what a program
// creates or empties is written beside the old file and takes its place at
// the close, so a process that dies in the middle leaves the old file; the
// stray temporary it leaves goes the next time the PC looks into the folder.
// The programs see DOS as before.
#include "host/folder_drive.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/attach.h"
#include "platform/dos.h"
#include "platform/host.h"
#include "support/headless.h"

namespace {

namespace fs = std::filesystem;
using namespace pc::dos;
using testing_support::ReadFile;
using testing_support::TempDir;

class FolderDriveTest : public testing::Test {
 protected:
  void SetUp() override {
    top_ = TempDir(testing::UnitTest::GetInstance()->current_test_info()->name());
    PowerOn();
  }
  void TearDown() override { fs::remove_all(top_); }

  void PowerOn() {
    host::Settings settings;
    settings.clock = host::Options::Clock::kVirtual;
    settings.drives[2] = top_;
    host::PowerOn(settings);
  }
  void Put(const std::string& rel, const std::string& bytes) {
    fs::create_directories(fs::path(top_ + "/" + rel).parent_path());
    std::ofstream(top_ + "/" + rel, std::ios::binary) << bytes;
  }
  std::string Get(const std::string& rel) { return ReadFile(top_ + "/" + rel); }
  // Every host name under the drive's folder, sorted.
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(top_))
      names.push_back(fs::relative(e.path(), top_).string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // Runs `body` in a child process that then dies at once, as SIGKILL would
  // end it: no close, no destructor, no end of the run.
  template <typename Body>
  void InAChildThatDies(Body body) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      body();
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }

  std::string top_;
};

TEST_F(FolderDriveTest, AWriterThatDiesBeforeTheCloseLeavesTheOldFileAndNoNewOne) {
  Put("ABEND.ZEC", "the evening saved before");
  Put("SUB/ZECHOMAT.EXE", std::string(100000, 'p'));
  std::vector<std::string> before = Names();
  // What a run killed between naming a finished file and renaming it leaves.
  Put(".~retropc-00000000deadbeef", "stray");
  Put("SUB/.~retropc-00000000feedface", "stray");
  InAChildThatDies([] {
    int a = Create("C:\\ABEND.ZEC");
    int b = Create("C:\\SUB\\ZECHOMAT.EXE");
    int c = Create("C:\\SUB\\NEU.ZEC");
    if (a < 0 || b < 0 || c < 0) _exit(1);
    Write(a, "half", 4);
    Write(b, "a new program, cut short", 24);
    Write(c, "x", 1);
  });
  EXPECT_EQ(Get("ABEND.ZEC"), "the evening saved before");
  EXPECT_EQ(Get("SUB/ZECHOMAT.EXE"), std::string(100000, 'p'));
  EXPECT_FALSE(fs::exists(top_ + "/SUB/NEU.ZEC"));
  // The next start: the root at power-on, SUB when DOS first looks into it.
  PowerOn();
  FindFirst("C:\\SUB\\*.*", 63);
  EXPECT_EQ(Names(), before);
}

TEST_F(FolderDriveTest, TheCloseCompletesTheFileAndSoDoesTheProgramsEnd) {
  Put("ABEND.ZEC", "old");
  int h = Create("C:\\ABEND.ZEC");
  ASSERT_GE(h, 0);
  ASSERT_EQ(Write(h, "new bytes", 9), 9);
  EXPECT_EQ(Get("ABEND.ZEC"), "old");
  // The same file to DOS: it is open, so nothing may replace it meanwhile.
  EXPECT_LT(Create("C:\\ABEND.ZEC"), 0);
  EXPECT_EQ(ExtendedError(), kAccessDenied);
  ASSERT_TRUE(Close(h));
  EXPECT_EQ(Get("ABEND.ZEC"), "new bytes");

  // A program that ends (or a PC switched off under it) with a file still
  // open: DOS closes it, so it is complete.
  static const auto program = [] {
    int f = Create("C:\\LEFT.ZEC");
    Write(f, "left open", 9);
    return 0;
  };
  pc::RunProgram(+program);
  EXPECT_EQ(Get("LEFT.ZEC"), "left open");
  EXPECT_EQ(Names(), (std::vector<std::string>{"ABEND.ZEC", "LEFT.ZEC"}));
}

TEST_F(FolderDriveTest, AReplacedFileKeepsWhatTheHostKnewOfIt) {
  Put("PRIVAT.ZEC", "mine");
  fs::permissions(top_ + "/PRIVAT.ZEC", fs::perms(0600));
  Put("ZIEL/ZECHOMAT.EXE", "old program");
  fs::permissions(top_ + "/ZIEL/ZECHOMAT.EXE", fs::perms(0644));
  // A link that stays inside the drive keeps leading to the replaced file.
  fs::create_symlink("ZIEL/ZECHOMAT.EXE", top_ + "/LINK.EXE");
  Put("lower.zec", "a host name in lower case");
  for (const char* name : {"C:\\PRIVAT.ZEC", "C:\\LINK.EXE", "C:\\LOWER.ZEC"}) {
    int h = Create(name);
    ASSERT_GE(h, 0) << name;
    Write(h, "replaced", 8);
    ASSERT_TRUE(Close(h)) << name;
  }
  EXPECT_EQ(fs::status(top_ + "/PRIVAT.ZEC").permissions() & fs::perms::all, fs::perms(0600));
  EXPECT_TRUE(fs::is_symlink(top_ + "/LINK.EXE"));
  EXPECT_EQ(Get("ZIEL/ZECHOMAT.EXE"), "replaced");
  EXPECT_NE(fs::status(top_ + "/ZIEL/ZECHOMAT.EXE").permissions() & fs::perms::owner_exec,
            fs::perms::none);
  EXPECT_EQ(Get("lower.zec"), "replaced");
  EXPECT_FALSE(fs::exists(top_ + "/LOWER.ZEC"));
  // A read-only create: the handle writes, the file is read-only afterwards.
  int h = Create("C:\\NUR.ZEC", kReadOnly);
  ASSERT_GE(h, 0);
  EXPECT_EQ(Write(h, "ro", 2), 2);
  ASSERT_TRUE(Close(h));
  EXPECT_EQ(Get("NUR.ZEC"), "ro");
  EXPECT_EQ(fs::status(top_ + "/NUR.ZEC").permissions() & fs::perms::owner_write, fs::perms::none);
}

TEST_F(FolderDriveTest, ARunningWritersTemporaryIsNotAStray) {
  Put("ABEND.ZEC", "old");
  int ready[2], go[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(go), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    int h = Create("C:\\ABEND.ZEC");
    Write(h, "new", 3);
    char byte = 0;
    if (write(ready[1], &byte, 1) != 1 || read(go[0], &byte, 1) != 1) _exit(2);
    _exit(Close(h) ? 0 : 1);
  }
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  // Another PC on the same folder, at its start and listing it.
  PowerOn();
  EXPECT_TRUE(FindFirst("C:\\*.*", 63));
  ASSERT_EQ(write(go[1], &byte, 1), 1);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(Get("ABEND.ZEC"), "new");
  EXPECT_EQ(Names(), std::vector<std::string>{"ABEND.ZEC"});
  for (int fd : {ready[0], ready[1], go[0], go[1]}) close(fd);
}

TEST_F(FolderDriveTest, ANewNameIsNeverPutOverWhatDosCannotSee) {
  // A link that leads out of the drive, and a pipe: DOS sees neither, and a
  // create under their names touches neither.
  std::string outside = TempDir("folder_drive_outside");
  std::ofstream(outside + "/X.ZEC") << "outside";
  fs::create_symlink(outside + "/X.ZEC", top_ + "/RAUS.ZEC");
  ASSERT_EQ(mkfifo((top_ + "/ROHR.ZEC").c_str(), 0600), 0);
  for (const char* name : {"C:\\RAUS.ZEC", "C:\\ROHR.ZEC"}) {
    EXPECT_LT(Create(name), 0) << name;
    EXPECT_EQ(ExtendedError(), kAccessDenied) << name;
  }
  EXPECT_EQ(ReadFile(outside + "/X.ZEC"), "outside");
  EXPECT_TRUE(fs::is_symlink(top_ + "/RAUS.ZEC"));
  EXPECT_TRUE(fs::is_fifo(top_ + "/ROHR.ZEC"));
  fs::remove_all(outside);
}

// The drive tells its listener of each change once it is done, in both ways
// of writing: a file at its close (written, created, or only its time set),
// a folder made, a file removed; reading and failing tell nothing.
TEST_F(FolderDriveTest, EveryChangeIsToldOnceItIsDone) {
  Put("ALT.ZEC", "old");
  for (host::FileWrites writes : {host::FileWrites::kWholeAtClose, host::FileWrites::kInPlace}) {
    std::vector<std::string> told;
    std::string root = fs::canonical(top_).string() + "/";
    auto drive = host::MakeFolderDrive(top_, writes, [&](host::FileChange c, const std::string& p) {
      told.push_back((c == host::FileChange::kWritten ? "written " : "removed ") +
                     p.substr(root.size()));
    });
    DriveEntry top;
    ASSERT_TRUE(drive->Root(top));
    std::unique_ptr<DriveFile> file;
    int done = 0;
    ASSERT_EQ(drive->Create(top, "NEU.ZEC", nullptr, false, file), kNoError);
    ASSERT_EQ(file->Write("abc", 3, done), kNoError);
    EXPECT_TRUE(told.empty()) << "told before the close";
    ASSERT_EQ(file->Close(), kNoError);
    EXPECT_EQ(told, std::vector<std::string>{"written NEU.ZEC"});

    std::vector<DriveEntry> entries;
    ASSERT_EQ(drive->List(top, nullptr, entries), kNoError);
    ASSERT_EQ(entries.size(), 2u);  // ALT.ZEC, NEU.ZEC
    told.clear();
    char buffer[8];
    ASSERT_EQ(drive->Open(entries[0], Access::kRead, file), kNoError);
    ASSERT_EQ(file->Read(buffer, 8, done), kNoError);
    ASSERT_EQ(file->Close(), kNoError);
    EXPECT_TRUE(told.empty()) << "a file only read";
    ASSERT_EQ(drive->Open(entries[0], Access::kRead, file), kNoError);
    ASSERT_EQ(file->SetTime(0, (20 << 9) | (5 << 5) | 17), kNoError);
    ASSERT_EQ(file->Close(), kNoError);
    ASSERT_EQ(drive->Open(entries[1], Access::kReadWrite, file), kNoError);
    ASSERT_EQ(file->Close(), kNoError);
    ASSERT_EQ(drive->MakeDir(top, "SUB"), kNoError);
    EXPECT_NE(drive->MakeDir(top, "SUB"), kNoError);
    ASSERT_EQ(drive->Delete(entries[1]), kNoError);
    EXPECT_NE(drive->Delete(entries[1]), kNoError);
    EXPECT_EQ(told, (std::vector<std::string>{"written ALT.ZEC", "written NEU.ZEC", "written SUB",
                                              "removed NEU.ZEC"}));
    fs::remove(top_ + "/SUB");
  }
}

// Only the exact name the PC gives its temporaries is taken for a stray: a
// user's file that merely starts the same way stays, at the start and when
// DOS lists its folder.
TEST_F(FolderDriveTest, AUsersFileIsNeverTakenForAStray) {
  const std::vector<std::string> users = {
      ".~retropc-notes.txt",        ".~retropc-",
      ".~retropc-0123456789abcde",  ".~retropc-0123456789abcdef0",
      ".~retropc-0123456789ABCDEF", ".~retropc-0123456789abcdeg",
      "SUB/.~retropc-notes.txt"};
  for (const std::string& name : users) Put(name, "the user's own");
  Put(".~retropc-0123456789abcdef", "stray");
  Put("SUB/.~retropc-fedcba9876543210", "stray");
  PowerOn();
  EXPECT_TRUE(FindFirst("C:\\SUB\\*.*", 63));
  for (const std::string& name : users) EXPECT_EQ(Get(name), "the user's own") << name;
  EXPECT_FALSE(fs::exists(top_ + "/.~retropc-0123456789abcdef"));
  EXPECT_FALSE(fs::exists(top_ + "/SUB/.~retropc-fedcba9876543210"));
}

// A small file system of its own, full but for a little room; skipped where
// this process may not mount one.
class FullDiskTest : public FolderDriveTest {
 protected:
  void SetUp() override {
    top_ = TempDir(testing::UnitTest::GetInstance()->current_test_info()->name());
    if (mount("tmpfs", top_.c_str(), "tmpfs", 0, "size=256k") != 0)
      GTEST_SKIP() << "cannot mount a small file system: " << std::strerror(errno);
    mounted_ = true;
    PowerOn();
  }
  void TearDown() override {
    if (mounted_) umount2(top_.c_str(), MNT_DETACH);
    fs::remove_all(top_);
  }
  // Fills the disk but for about `room` bytes.
  void Fill(std::size_t room) {
    std::ofstream filler(top_ + "/filler", std::ios::binary);
    std::string block(4096, 'f');
    for (;;) {
      struct statvfs fsStat {};
      ASSERT_EQ(statvfs(top_.c_str(), &fsStat), 0);
      if (fsStat.f_bavail * fsStat.f_frsize <= room) break;
      filler.write(block.data(), static_cast<std::streamsize>(block.size()));
      filler.flush();
      ASSERT_TRUE(filler.good());
    }
  }
  bool mounted_ = false;
};

// A copy or a save that falls short of room replaces nothing: the close says
// so (a write fault), the old file stays byte for byte, a new name does not
// appear, and nothing is left beside them.
TEST_F(FullDiskTest, ACopyThatFallsShortReplacesNothing) {
  const std::string program(60000, 'p');
  Put("ZECHOMAT.EXE", program);
  Put("ABEND.ZEC", "the evening saved before");
  Fill(16384);
  const std::vector<std::string> before = Names();
  const std::string bigger(98304, 'n');
  for (const char* name : {"C:\\ZECHOMAT.EXE", "C:\\NEU.EXE"}) {
    SCOPED_TRACE(name);
    int h = Create(name);
    ASSERT_GE(h, 0);
    // As INSTALL copies: blocks of 8192 bytes until one falls short.
    int written = 0;
    for (int got = 8192; got == 8192 && written < static_cast<int>(bigger.size());) {
      got = Write(h, bigger.data() + written, 8192);
      written += std::max(got, 0);
    }
    EXPECT_LT(written, static_cast<int>(bigger.size()));
    EXPECT_FALSE(Close(h));
    EXPECT_EQ(ExtendedError(), kWriteFault);
  }
  EXPECT_EQ(Get("ZECHOMAT.EXE"), program);
  EXPECT_EQ(Names(), before);
  // What fits is saved as ever.
  int h = Create("C:\\ABEND.ZEC");
  ASSERT_GE(h, 0);
  EXPECT_EQ(Write(h, std::string(81, 'z').data(), 81), 81);
  EXPECT_TRUE(Close(h));
  EXPECT_EQ(Get("ABEND.ZEC"), std::string(81, 'z'));
}

}  // namespace
