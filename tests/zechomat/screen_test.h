// Helpers for tests that drive the program's screens in-process: the texts
// the drawing trace recorded, and a screen run under an input script.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "host/headless.h"
#include "platform/pc.h"
#include "support/headless.h"

namespace screen_test {

struct DrawnText {
  int x, y, colour;
  std::string text;
  bool operator==(const DrawnText&) const = default;
  friend void PrintTo(const DrawnText& t, std::ostream* os) {
    *os << "(" << t.x << ", " << t.y << ", " << t.colour << ", \"" << t.text << "\")";
  }
};

// The texts the trace file at `path` holds, in drawing order.
inline std::vector<DrawnText> TracedTexts(const std::string& path) {
  std::vector<DrawnText> out;
  for (const auto& l : testing_support::ReadJsonLines(path))
    if (l["op"] == "text") out.push_back({l["x"], l["y"], l["colour"], l["text"]});
  return out;
}

// Runs `screen` with its input from `script`; false when the script ran out
// while the screen still waited for input.
inline bool RunsToEnd(const std::string& script, const std::function<void()>& screen) {
  std::string error;
  auto host = MakeTestHost(pc::CurrentSettings(), script, error);
  if (!host) {
    ADD_FAILURE() << error;
    return false;
  }
  pc::SetHost(host.get());
  bool ended = true;
  try {
    screen();
  } catch (const ScriptEnded&) {
    ended = false;
  }
  pc::SetHost(nullptr);
  return ended;
}

}  // namespace screen_test
