// SPDX-License-Identifier: GPL-2.0-or-later
// The spooler's sink: a command that fails or takes too long is told to the
// user once, on standard error and in the host's notice, and the end of a run
// waits for it a bounded time only.
#include "host/print_sinks.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "host/signals.h"
#include "host/lines_file.h"
#include "platform/host.h"
#include "support/headless.h"
#include "support/pc.h"

namespace {

using namespace std::chrono_literals;

class NoticeHost : public testing_support::ClockHost {
 public:
  void Notice(const std::string& text) override { notices.push_back(text); }
  std::vector<std::string> notices;
};

class PipeSinkTest : public testing::Test {
 protected:
  void SetUp() override { pc::SetHost(&host_); }
  void TearDown() override { pc::SetHost(nullptr); }

  // Ticks the sink until something is told, for 5 s at most.
  void TickUntilTold(pc::PrintSink& sink) {
    for (int i = 0; i < 500 && host_.notices.empty(); ++i) {
      sink.Tick();
      std::this_thread::sleep_for(10ms);
    }
  }

  NoticeHost host_;
};

TEST_F(PipeSinkTest, AFailingOrStuckCommandIsToldOnce) {
  struct Case {
    const char* command;
    const char* told;
  } cases[] = {
      {"exit 3", "failed with status 3"},
      {"no-such-printer-command-here", "failed with status 127"},
      {"kill -9 $$", "was ended by signal 9"},
      {"sleep 2", "has not ended after"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    host_.notices.clear();
    auto sink = host::MakePipeSink(c.command, 300ms);
    testing::internal::CaptureStderr();
    sink->Job("first\r\n");
    sink->Job("second\r\n");
    TickUntilTold(*sink);
    std::this_thread::sleep_for(400ms);
    sink->Tick();
    std::string err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(host_.notices.size(), 1u) << err;
    EXPECT_NE(host_.notices[0].find(c.told), std::string::npos) << host_.notices[0];
    EXPECT_NE(host_.notices[0].find(c.command), std::string::npos) << host_.notices[0];
    EXPECT_EQ(err, host_.notices[0] + "\n");
  }
}

// A command that does not end, one that ignores TERM, and one that leaves a
// child of its own: the end waits the patience, then ends them all and says
// which job was cut; nothing they started outlives the end.
TEST_F(PipeSinkTest, TheEndWaitsForACommandABoundedTimeThenEndsItAndTellsTheJob) {
  const std::string dir = testing_support::TempDir("pipe_sink_end");
  const std::string pids = dir + "/pids";
  struct Case {
    std::string command;
  } cases[] = {
      {"echo $$ >>" + testing_support::Quoted(pids) + "; exec sleep 1000"},
      {"trap '' TERM; echo $$ >>" + testing_support::Quoted(pids) + "; while :; do :; done"},
      {"sleep 1000 & echo $! >>" + testing_support::Quoted(pids) + "; wait"},
      {"while :; do echo flood >&2; done & echo $! >>" + testing_support::Quoted(pids) +
       "; cat >/dev/null; wait"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    std::remove(pids.c_str());
    auto sink = host::MakePipeSink(c.command, 300ms);
    sink->Job("first");
    sink->Job("second");
    // Both commands have started before the end.
    auto started = [&] {
      std::string listed = testing_support::ReadFile(pids);
      return std::count(listed.begin(), listed.end(), '\n');
    };
    for (int i = 0; i < 4000 && started() < 2; ++i) std::this_thread::sleep_for(5ms);
    testing::internal::CaptureStderr();
    sink->Finish();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("print job 1 was cut: the printer command \"" + c.command +
                       "\" had not ended 0.3 s after the end"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("print job 2 was cut"), std::string::npos) << err;
    std::string listed = testing_support::ReadFile(pids);
    ASSERT_EQ(std::count(listed.begin(), listed.end(), '\n'), 2) << listed;
    for (size_t at = 0, end; (end = listed.find('\n', at)) != std::string::npos; at = end + 1) {
      pid_t pid = std::stoi(listed.substr(at, end - at));
      // Gone, or a zombie of a process that was reparented and not yet reaped.
      std::string status = testing_support::ReadFile("/proc/" + std::to_string(pid) + "/stat");
      EXPECT_TRUE(status.empty() || status.find(") Z ") != std::string::npos)
          << pid << ": " << status;
    }
  }

  // A command that ends in time is waited for and not mentioned.
  host_.notices.clear();
  auto quick = host::MakePipeSink("cat >/dev/null", 20s);  // room for a loaded machine
  quick->Job("y");
  testing::internal::CaptureStderr();
  quick->Finish();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(host_.notices.empty());
}

// The spooler's command inherits nothing of the PC's but the job on its
// standard input: not the trace file, not the job's temporary file itself.
TEST_F(PipeSinkTest, TheCommandInheritsOnlyItsJob) {
  const std::string dir = testing_support::TempDir("pipe_sink_fds");
  auto trace = host::LinesFile(dir + "/trace.jsonl", "RETROPC_TRACE");
  ASSERT_TRUE(trace);
  const std::string listing = dir + "/fds";
  auto sink = host::MakePipeSink(
      "for f in /proc/$$/fd/*; do readlink \"$f\"; done >" + testing_support::Quoted(listing), 20s);
  sink->Job("a job\r\n");
  sink->Finish();
  std::string fds = testing_support::ReadFile(listing);
  ASSERT_FALSE(fds.empty());
  EXPECT_EQ(fds.find("trace.jsonl"), std::string::npos) << fds;
  // Standard input is the job; no other descriptor is.
  size_t first = fds.find("retropc-lpt1-");
  EXPECT_NE(first, std::string::npos) << fds;
  EXPECT_EQ(fds.find("retropc-lpt1-", first + 1), std::string::npos) << fds;
}

// Nor the PC's signal settings: every signal at its default, none blocked,
// and no descriptor beyond 0-2 (the /dev/null its output goes to included).
TEST_F(PipeSinkTest, TheCommandStartsWithDefaultSignalsAndThreeDescriptors) {
  host::InstallSignalHandlers();  // SIGPIPE and SIGXFSZ ignored here, as in every host
  const std::string dir = testing_support::TempDir("pipe_sink_signals");
  const std::string signals = dir + "/signals", fds = dir + "/fds";
  auto sink = host::MakePipeSink(
      "grep -E '^Sig(Blk|Ign)' /proc/self/status >" + testing_support::Quoted(signals) +
          "; exec >" + testing_support::Quoted(fds) + "; ls /proc/$$/fd",
      20s);
  sink->Job("a job\r\n");
  sink->Finish();
  EXPECT_EQ(testing_support::ReadFile(signals),
            "SigBlk:\t0000000000000000\nSigIgn:\t0000000000000000\n");
  EXPECT_EQ(testing_support::ReadFile(fds), "0\n1\n2\n");
}

class FileSinkTest : public PipeSinkTest {
 protected:
  void SetUp() override {
    PipeSinkTest::SetUp();
    // As in every host: a write to a reader that has gone fails.
    host::InstallSignalHandlers();
    dir_ = testing_support::TempDir("file_sink");
    fifo_ = dir_ + "/lpt";
    ASSERT_EQ(mkfifo(fifo_.c_str(), 0600), 0);
  }
  // Runs `what` with the sink for 5 s at most: a sink that blocks is a
  // failure, and a reader then set free.
  template <typename What>
  void Promptly(What what) {
    auto done = std::async(std::launch::async, what);
    if (done.wait_for(5s) != std::future_status::ready) {
      ADD_FAILURE() << "the sink blocks";
      int unblock = open(fifo_.c_str(), O_RDONLY | O_NONBLOCK);
      done.wait();
      close(unblock);
    }
  }
  std::string dir_, fifo_;
};

TEST_F(FileSinkTest, AFifoWithoutAReaderIsNotReady) {
  auto sink = host::MakeFileSink(fifo_, 300ms);
  Promptly([&] {
    EXPECT_FALSE(sink->Ready());
    EXPECT_FALSE(sink->Write("x"));
  });
  EXPECT_TRUE(host_.notices.size() <= 1);
}

TEST_F(FileSinkTest, AReaderThatGoesIsAPrinterErrorToldOnceAndThenNotReady) {
  auto sink = host::MakeFileSink(fifo_, 300ms);
  int reader = open(fifo_.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  testing::internal::CaptureStderr();
  Promptly([&] {
    EXPECT_TRUE(sink->Ready());
    EXPECT_TRUE(sink->Write("one "));
    // Kept open between writes: the reader sees one stream, no end between.
    EXPECT_TRUE(sink->Write("two"));
    char got[16] = {};
    EXPECT_EQ(read(reader, got, sizeof got), 7);
    EXPECT_EQ(std::string(got), "one two");
    EXPECT_EQ(read(reader, got, sizeof got), -1);  // nothing more, and no end: the sink is there
    close(reader);
    EXPECT_FALSE(sink->Write("three"));
    EXPECT_FALSE(sink->Write("four"));
    EXPECT_FALSE(sink->Ready());
  });
  std::string err = testing::internal::GetCapturedStderr();
  ASSERT_EQ(host_.notices.size(), 1u) << err;
  EXPECT_EQ(host_.notices[0], "LPT1: cannot print to " + fifo_ + ": Broken pipe");
  EXPECT_EQ(err, host_.notices[0] + "\n");
}

TEST_F(FileSinkTest, AReaderThatTakesNothingIsAPrinterErrorAfterThePatience) {
  auto sink = host::MakeFileSink(fifo_, 300ms);
  int reader = open(fifo_.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  testing::internal::CaptureStderr();
  Promptly([&] {
    ASSERT_TRUE(sink->Ready());
    std::string line(1000, 'x');
    bool failed = false;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 200 && !failed; ++i) failed = !sink->Write(line);
    EXPECT_TRUE(failed);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
    // The rest of the print-out fails at once.
    start = std::chrono::steady_clock::now();
    EXPECT_FALSE(sink->Write(line));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 100ms);
  });
  testing::internal::GetCapturedStderr();
  ASSERT_EQ(host_.notices.size(), 1u);
  EXPECT_NE(host_.notices[0].find("has taken nothing"), std::string::npos) << host_.notices[0];
  close(reader);
}

}  // namespace
