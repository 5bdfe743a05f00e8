// SPDX-License-Identifier: GPL-2.0-or-later
// Closing the window switches the PC off under the running program. SDL's
// dummy video driver stands in for a display.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include "host/run.h"
#include "host/sdl/window.h"
#include "host/attach.h"
#include "platform/host.h"
#include "platform/trace.h"
#include "support/headless.h"

namespace {

TEST(WindowCloseTest, ClosingTheWindowSwitchesOffWithoutAnExit) {
  std::string dir = testing_support::TempDir("window-close");
  host::Settings s;
  s.trace = dir + "/trace.jsonl";
  s.state = dir + "/state.json";
  s.drives[2] = dir;
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  std::string error;
  auto host = MakeWindowHost(s, error);
  ASSERT_NE(host, nullptr) << "no window: " << error;
  int (*program)() = []() -> int {
    pc::trace::Text(1, 2, 3, false, "X");
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    for (;;) pc::PollInput();
  };
  EXPECT_EQ(host::RunToEnd(s, *host, program), 0);
  auto trace = testing_support::ReadJsonLines(s.trace);
  ASSERT_EQ(trace.size(), 1u);  // the program never ended: no exit line
  EXPECT_EQ(trace[0]["op"], "text");
  auto state = testing_support::ReadJson(s.state);
  ASSERT_FALSE(state.is_null());
  EXPECT_TRUE(state["exitCode"].is_null());
}

}  // namespace
