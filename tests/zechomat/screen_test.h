// SPDX-License-Identifier: GPL-2.0-or-later
// Helpers for tests that drive the program's screens in-process: the texts
// the drawing trace recorded, and a screen run under an input script.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "host/headless/headless.h"
#include "platform/host.h"
#include "support/headless.h"
#include "support/script.h"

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

using testing_support::RunsToEnd;

}  // namespace screen_test
