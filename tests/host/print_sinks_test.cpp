// The spooler's sink: a command that fails or takes too long is told to the
// user once, on standard error and in the host's notice, and the end of a run
// waits for it a bounded time only.
#include "host/print_sinks.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/host.h"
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

TEST_F(PipeSinkTest, TheEndWaitsForACommandABoundedTimeAndSaysItIsLeft) {
  auto sink = host::MakePipeSink("sleep 3", 300ms);
  sink->Job("x");
  // The job was given a while before the end: the end tells of it once.
  std::this_thread::sleep_for(100ms);
  testing::internal::CaptureStderr();
  auto start = std::chrono::steady_clock::now();
  sink->Finish();
  auto waited = std::chrono::steady_clock::now() - start;
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_LT(waited, 2s);
  EXPECT_NE(err.find("\"sleep 3\" is still running; it is left to finish"), std::string::npos)
      << err;

  // A command that ends in time is waited for and not mentioned.
  auto quick = host::MakePipeSink("cat >/dev/null", 20s);  // room for a loaded machine
  quick->Job("y");
  testing::internal::CaptureStderr();
  quick->Finish();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(host_.notices.size(), 1u);  // the first command's only
}

}  // namespace
