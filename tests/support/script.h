// SPDX-License-Identifier: GPL-2.0-or-later
// Running a screen of a program in-process under an input script.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "host/headless/headless.h"
#include "platform/host.h"

namespace testing_support {

// Runs `screen` with its input from `script`; false when the script ran out
// while the screen still waited for input. (Header-only: the host library is
// linked by the tests of the programs, not by the support library.)
inline bool RunsToEnd(const std::string& script, const std::function<void()>& screen) {
  std::string error;
  auto host = MakeTestHost({}, script, error);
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

}  // namespace testing_support
