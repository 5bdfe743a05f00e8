// SPDX-License-Identifier: GPL-2.0-or-later
// A run cut short by a signal at any moment loses nothing: INSTALL's
// reinstall over an older installation and ZECHOMAT's save over an older
// evening, sent SIGHUP, SIGTERM or SIGKILL at every millisecond of the run,
// leave each target either the old file or the new one, byte for byte, and
// after the next start no temporary file. HUP and TERM switch the PC off
// once the handlers are in place: the run's end is written, and the process
// then dies of the signal.
//
// The moments: every 1 ms from the start to 2 ms after the end of an uncut
// run, at most kMaxMoments per signal (a slower build, a sanitizer's, gets
// a wider step); each moment is followed by the next start. The three
// signals of both programs take about 15 s.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "support/headless.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::TempDir;

constexpr int kMaxMoments = 60;

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

struct Ended {
  bool signalled = false;
  int code = 0;              // the signal, or the exit status
  bool switchedOff = false;  // the run's end was written: the PC was switched off
};

// Where a run that was switched off (not cut short before the handlers were
// in place) leaves its state: it dies of the signal either way.
std::string EndState() { return TempDir("kill-end") + "/state.json"; }

// Starts `exe` headless with `env`, sends `sig` `delay` after the start
// (none for a negative delay) and waits for its end.
Ended Start(const std::string& exe, const std::vector<std::string>& env, int sig,
          std::chrono::microseconds delay) {
  static const std::string state = EndState();
  std::remove(state.c_str());
  std::vector<std::string> vars = env;
  vars.push_back("RETROPC_STATE=" + state);
  vars.push_back("RETROPC_DISPLAY=headless");
  vars.push_back("RETROPC_LPT1=none");
  vars.push_back("RETROPC_DATE=2026-12-23");
  std::vector<char*> envp;
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("RETROPC_", 0) != 0) envp.push_back(*e);
  for (std::string& v : vars) envp.push_back(v.data());
  envp.push_back(nullptr);
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    char* argv[] = {const_cast<char*>(exe.c_str()), nullptr};
    execve(exe.c_str(), argv, envp.data());
    _exit(127);
  }
  if (delay.count() >= 0) {
    long ns = start.tv_nsec + static_cast<long>(delay.count() % 1000000) * 1000;
    timespec at{start.tv_sec + static_cast<time_t>(delay.count() / 1000000) + ns / 1000000000,
                ns % 1000000000};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
    }
    kill(pid, sig);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  bool switchedOff = fs::exists(state);
  if (WIFSIGNALED(status)) return {true, WTERMSIG(status), switchedOff};
  return {false, WEXITSTATUS(status), switchedOff};
}

// One program whose run replaces files in `folder`.
struct Case {
  std::string name;
  std::string exe;
  std::vector<std::string> env;
  std::string folder;
  std::map<std::string, std::string> old, fresh;  // file name -> bytes
  std::vector<std::string> keep;                  // other files of the folder
  void PutOld() const {
    fs::create_directories(folder);
    for (const auto& e : fs::directory_iterator(folder))
      if (std::find(keep.begin(), keep.end(), e.path().filename()) == keep.end())
        fs::remove_all(e.path());
    for (const auto& [file, bytes] : old) Write(folder + "/" + file, bytes);
  }
};

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Checks every target after a run cut at `when`: old or new, nothing else
// beside them but temporaries.
void CheckTargets(const Case& c, const std::string& when) {
  for (const auto& [name, oldBytes] : c.old) {
    std::string now = ReadFile(c.folder + "/" + name);
    EXPECT_TRUE(now == oldBytes || now == c.fresh.at(name))
        << when << ": " << name << " is neither old nor new (" << now.size() << " bytes; old "
        << oldBytes.size() << ", new " << c.fresh.at(name).size() << ")";
  }
}

void KillAtEveryMoment(const Case& c, const std::string& nextStartExe,
                       const std::vector<std::string>& nextStartEnv) {
  // How long an uncut run takes.
  std::chrono::microseconds uncut{0};
  for (int i = 0; i < 3; ++i) {
    c.PutOld();
    auto t0 = std::chrono::steady_clock::now();
    Ended e = Start(c.exe, c.env, 0, std::chrono::microseconds(-1));
    ASSERT_FALSE(e.signalled);
    uncut = std::max(uncut, std::chrono::duration_cast<std::chrono::microseconds>(
                                std::chrono::steady_clock::now() - t0));
    for (const auto& [name, bytes] : c.fresh)
      ASSERT_EQ(ReadFile(c.folder + "/" + name), bytes) << "the uncut run writes " << name;
  }
  const long span = uncut.count() + 2000;
  const long step = std::max(1000L, span / kMaxMoments);
  std::vector<std::string> all = c.keep;
  for (const auto& [name, bytes] : c.old) all.push_back(name);
  std::sort(all.begin(), all.end());
  for (int sig : {SIGHUP, SIGTERM, SIGKILL}) {
    int switchedOff = 0;
    for (long at = 0; at <= span; at += step) {
      std::string when = c.name + " sent " + strsignal(sig) + " after " + std::to_string(at) + " us";
      c.PutOld();
      Ended e = Start(c.exe, c.env, sig, std::chrono::microseconds(at));
      // A PC switched off by HUP or TERM dies of it once the run is written.
      if (sig != SIGKILL && e.signalled && e.code == sig && e.switchedOff) ++switchedOff;
      // Otherwise the run ended first (the script used up).
      if (sig != SIGKILL && !(e.signalled && e.code == sig)) {
        EXPECT_EQ(e.code, 3) << when << ": status " << e.code;
      }
      CheckTargets(c, when);
      // The next start finds and removes what the cut run left.
      ASSERT_FALSE(Start(nextStartExe, nextStartEnv, 0, std::chrono::microseconds(-1)).signalled);
      EXPECT_EQ(Names(c.folder), all) << when << ": after the next start";
      if (testing::Test::HasFailure()) return;
    }
    if (sig != SIGKILL) {
      EXPECT_GT(switchedOff, 0) << strsignal(sig) << " never switched the PC off";
    }
  }
}

TEST(KillTest, AReinstallCutShortLeavesEachFileOldOrNew) {
  const std::string disk = DISK_DIR;
  std::string home = TempDir("kill_reinstall");
  std::string script = home + "/install.txt";
  // Install into D:\ZECHOMAT\ (it exists), then the script ends (status 3).
  Write(script, "key Enter\nkey Ctrl-L\ntype D:\\ZECHOMAT\\\nkey Enter\nwait 100000\n");
  Case c;
  c.name = "INSTALL";
  c.exe = disk + "/INSTALL.EXE";
  c.env = {"RETROPC_DRIVE_D=" + home + "/d", "RETROPC_INPUT=" + script};
  c.folder = home + "/d/ZECHOMAT";
  for (const char* name : {"ZECHOMAT.EXE", "ZECHOMAT.ICN", "ZECHOMAT.LEX", "ZECHOMAT.DOC",
                           "MUSTER1.ZEC", "MUSTER2.ZEC", "MUSTER3.ZEC"}) {
    c.fresh[name] = ReadFile(disk + "/" + name);
    ASSERT_FALSE(c.fresh[name].empty()) << name;
    c.old[name] = std::string("an older ") + name + std::string(5000, '.');
  }
  // The next start is the same reinstall, which looks into the folder.
  KillAtEveryMoment(c, c.exe, c.env);
}

TEST(KillTest, ASaveCutShortLeavesTheEveningOldOrNew) {
  const std::string disk = DISK_DIR;
  std::string dir = TempDir("kill_save");
  Case c;
  c.name = "ZECHOMAT";
  // Drive C: is the program's own folder, where it saves.
  c.folder = dir + "/c";
  fs::create_directories(c.folder);
  for (const char* name : {"ZECHOMAT.EXE", "ZECHOMAT.ICN", "ZECHOMAT.LEX", "ZECHOMAT.DOC"}) {
    fs::copy_file(disk + "/" + name, c.folder + "/" + name);
    c.keep.push_back(name);
  }
  // Saves the default evening as ABEND over an older one, then ends (status 3).
  std::string script = dir + "/save.txt";
  Write(script, "key Ctrl-S\nkey Ctrl-E\nkey Ctrl-L\ntype abend\nkey Enter\nkey Enter\nwait 100000\n");
  std::string quit = dir + "/quit.txt";
  Write(quit, "wait 100000\n");
  c.exe = c.folder + "/ZECHOMAT.EXE";
  c.env = {"RETROPC_INPUT=" + script};
  c.old["ABEND.ZEC"] = std::string(81, '\x05');
  // What the uncut save writes: the defaults.
  c.PutOld();
  Start(c.exe, c.env, 0, std::chrono::microseconds(-1));
  c.fresh["ABEND.ZEC"] = ReadFile(c.folder + "/ABEND.ZEC");
  ASSERT_EQ(c.fresh["ABEND.ZEC"].size(), 81u);
  ASSERT_NE(c.fresh["ABEND.ZEC"], c.old["ABEND.ZEC"]);
  // The next start: ZECHOMAT starts on the folder and ends.
  KillAtEveryMoment(c, c.exe, {"RETROPC_INPUT=" + quit});
}

}  // namespace
