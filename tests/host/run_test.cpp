// SPDX-License-Identifier: GPL-2.0-or-later
// The end of a run, in process: the program returning, DOS function 4Ch from
// deep inside it, and the script used up all unwind to RunToEnd, which
// writes the outputs once and returns the process's status.
#include "host/run.h"

#include <gtest/gtest.h>

#include <string>

#include "host/headless/headless.h"
#include "host/attach.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/trace.h"
#include "support/headless.h"

namespace {

namespace ts = testing_support;

bool unwound = false;

// Something the program holds while it runs: let go of when the run unwinds.
struct Held {
  ~Held() { unwound = true; }
};

int Returns7() {
  pc::trace::Text(0, 0, 15, false, "A");
  return 7;
}

void Inner() {
  Held held;
  pc::Halt(5);
}
int HaltsDeepInside() {
  Inner();
  return 0;
}

int WaitsForKeys() {
  Held held;
  for (;;) {
    pc::PollKeyboardInput();
    pc::keyboard::PopWord();
  }
}

TEST(RunToEnd, EveryEndUnwindsToTheRunAndWritesTheOutputsOnce) {
  struct Case {
    const char* name;
    int (*program)();
    int status;
    bool exitLine, unwinds;
  } cases[] = {
      {"returns", Returns7, 7, true, false},
      {"halts", HaltsDeepInside, 5, true, true},
      {"script-ends", WaitsForKeys, 3, false, true},
  };
  for (const Case& c : cases) {
    std::string dir = ts::TempDir(std::string("run-end-") + c.name);
    host::Settings s;
    s.clock = host::Options::Clock::kVirtual;
    s.drives[2] = dir;
    s.trace = dir + "/trace.jsonl";
    s.state = dir + "/state.json";
    s.screen = dir + "/screen.json";
    std::string error;
    auto host = MakeTestHost(s, "key a\n", error);
    ASSERT_NE(host, nullptr) << error;
    unwound = false;
    EXPECT_EQ(host::RunToEnd(s, *host, c.program), c.status) << c.name;
    EXPECT_EQ(unwound, c.unwinds) << c.name;

    auto trace = ts::ReadJsonLines(s.trace);
    bool exitLine = !trace.empty() && trace.back()["op"] == "exit";
    EXPECT_EQ(exitLine, c.exitLine) << c.name;
    if (exitLine) {
      EXPECT_EQ(trace.back()["code"], c.status) << c.name;
    }
    auto state = ts::ReadJson(s.state);
    ASSERT_FALSE(state.is_null()) << c.name;
    if (c.exitLine) {
      EXPECT_EQ(state["exitCode"], c.status) << c.name;
    } else {
      EXPECT_TRUE(state["exitCode"].is_null()) << c.name;
    }
    EXPECT_FALSE(ts::ReadJson(s.screen).is_null()) << c.name;
    // The trace is closed: nothing more reaches it.
    pc::trace::Text(0, 0, 15, false, "LATE");
    EXPECT_EQ(ts::ReadJsonLines(s.trace).size(), trace.size()) << c.name;
  }
}

}  // namespace
