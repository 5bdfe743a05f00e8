// SPDX-License-Identifier: GPL-2.0-or-later
// The host's one signal funnel, seen from outside: a run that a signal ends
// dies of that signal once its end is written (so a shell loop over the
// program stops on Ctrl-C), and nothing that blocks (a trace FIFO nobody
// reads) keeps INT, TERM or HUP from ending it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/headless.h"

extern char** environ;

namespace {

namespace ts = testing_support;
using namespace std::chrono_literals;

const std::string kProbe = std::string(TEST_BIN_DIR) + "/fixtures/pcprobe";

bool WaitFor(const std::function<bool()>& done, std::chrono::seconds limit = 20s) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(5ms);
  }
  return done();
}

std::string Proc(pid_t pid, const std::string& what) {
  return ts::ReadFile("/proc/" + std::to_string(pid) + "/" + what);
}

// Whether `pid` has its own handler for `sig` (the funnel is in place).
bool Catches(pid_t pid, int sig) {
  std::string status = Proc(pid, "status");
  size_t at = status.find("SigCgt:\t");
  if (at == std::string::npos) return false;
  unsigned long long mask = std::stoull(status.substr(at + 8, 16), nullptr, 16);
  return (mask >> (sig - 1)) & 1;
}

// Starts `argv` with `env` added, in a process group of its own.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  return pid;
}

// The wait status of `pid`, or -1 when it has not ended within `limit`
// (then its whole process group is ended).
int Ended(pid_t pid, std::chrono::seconds limit) {
  int status = -1;
  if (!WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, limit)) {
    kill(-pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
  }
  return status;
}

std::string ScriptFile(const std::string& dir, const std::string& text) {
  std::string path = dir + "/script.txt";
  std::ofstream(path) << text;
  return path;
}

TEST(Signals, ATraceFifoNobodyReadsNeverHoldsTheStart) {
  std::string dir = ts::TempDir("signals_fifo");
  std::string fifo = dir + "/trace";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  pid_t pid = Spawn({kProbe}, {"RETROPC_DISPLAY=headless", "RETROPC_LPT1=none",
                               "RETROPC_TRACE=" + fifo,
                               "RETROPC_INPUT=" + ScriptFile(dir, "key q\n")});
  // No signal is needed to end it: the start says nobody reads and ends.
  int status = Ended(pid, 10s);
  ASSERT_NE(status, -1) << "still running";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
}

// Ctrl-C reaches the whole foreground job: the shell's loop and the program.
// The program dies of it, and the shell then stops its loop.
TEST(Signals, AShellLoopOverTheProgramStopsOnCtrlC) {
  std::string dir = ts::TempDir("signals_loop");
  std::string script = ScriptFile(dir, "wait 999999999\n");
  std::string log = dir + "/log";
  pid_t shell =
      Spawn({"bash", "-c", "for i in 1 2; do \"$0\"; echo ran $i >> " + ts::Quoted(log) + "; done",
             kProbe},
            {"RETROPC_DISPLAY=headless", "RETROPC_LPT1=none", "RETROPC_INPUT=" + script});
  pid_t program = 0;
  ASSERT_TRUE(WaitFor([&] {
    std::string children = Proc(shell, "task/" + std::to_string(shell) + "/children");
    program = children.empty() ? 0 : std::stoi(children);
    return program > 0 && Catches(program, SIGINT);
  }));
  kill(-shell, SIGINT);  // as the terminal sends it, to the process group
  int status = Ended(shell, 10s);
  ASSERT_NE(status, -1) << "the loop goes on";
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
  EXPECT_EQ(ts::ReadFile(log), "");
}

}  // namespace
