// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/write_whole.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/files.h"
#include "support/headless.h"

namespace {

namespace fs = std::filesystem;

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(WriteWhole, LeavesAnotherWritersTemporaryFileAlone) {
  std::string dir = testing_support::TempDir("write_whole");
  std::string path = dir + "/STATE.JSON";
  // Another writer of the same path is half way through its temporary file.
  std::string theirs = path + ".tmp";
  { std::ofstream(theirs, std::ios::binary) << "half of theirs"; }
  ASSERT_TRUE(host::WriteWhole(path, "mine"));
  EXPECT_EQ(Read(path), "mine");
  EXPECT_EQ(Read(theirs), "half of theirs");
  fs::remove(theirs);
  EXPECT_FALSE(testing_support::TemporaryLeftBeside(path));
}

TEST(WriteWhole, AFailedWriteKeepsTheOldFileAndLeavesNothingBeside) {
  std::string dir = testing_support::TempDir("write_whole_fail");
  std::string path = dir + "/OLD.PNG";
  ASSERT_TRUE(host::WriteWhole(path, "old"));
  EXPECT_FALSE(host::WriteWhole(dir + "/missing/NEW.PNG", "new"));
  // A target that is a folder cannot be replaced.
  fs::create_directory(dir + "/FOLDER");
  EXPECT_FALSE(host::WriteWhole(dir + "/FOLDER", "new"));
  EXPECT_FALSE(testing_support::TemporaryLeftBeside(dir + "/FOLDER"));
  EXPECT_EQ(Read(path), "old");
}

TEST(WriteWhole, TheFileGetsTheUsualPermissions) {
  std::string dir = testing_support::TempDir("write_whole_mode");
  std::string path = dir + "/SHOT.PNG";
  mode_t mask = umask(022);
  ASSERT_TRUE(host::WriteWhole(path, "x"));
  umask(mask);
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
}

// What a writer killed between naming its file and renaming it leaves goes
// with the next write of that name; a running writer's file and other
// names stay.
TEST(WriteWhole, AKilledWritersTemporaryGoesWithTheNextWrite) {
  std::string dir = testing_support::TempDir("write_whole_left");
  std::string path = dir + "/SHOT.PNG";
  pid_t gone = fork();
  ASSERT_GE(gone, 0);
  if (gone == 0) _exit(0);
  ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
  const std::string dead = path + ".tmp." + std::to_string(gone) + ".3";
  const std::string running = path + ".tmp." + std::to_string(getppid()) + ".3";
  const std::string other = dir + "/OTHER.PNG.tmp." + std::to_string(gone) + ".3";
  const std::string users = path + ".tmp.notes";
  for (const std::string& left : {dead, running, other, users}) std::ofstream(left) << "left";
  ASSERT_TRUE(host::WriteWhole(path, "new"));
  EXPECT_EQ(Read(path), "new");
  EXPECT_FALSE(fs::exists(dead));
  for (const std::string& kept : {running, other, users}) EXPECT_TRUE(fs::exists(kept)) << kept;
}

}  // namespace
