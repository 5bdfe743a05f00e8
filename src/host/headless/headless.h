// SPDX-License-Identifier: GPL-2.0-or-later
// The headless host: a virtual clock and an input script.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "host/runtime.h"
#include "host/settings.h"
#include "platform/host.h"

// The PC switched off because the input script is used up (status 3): what a
// headless host throws to unwind the program to RunProgram, and what an
// in-process test can catch.
struct ScriptEnded : pc::RunEnded {
  ScriptEnded() : pc::RunEnded{3, false} {}
};

// The headless medium with the script named by settings.input; nullptr
// with a message (line number included) in `error` when it cannot be read.
std::unique_ptr<host::Medium> MakeHeadlessMedium(const host::Settings& settings,
                                                 std::string& error);
// The same on a runtime of its own, with a virtual clock.
std::unique_ptr<pc::Host> MakeHeadlessHost(const host::Settings& settings, std::string& error);

// For in-process tests: a headless host running the script `text`, which
// ends without a message on standard error.
std::unique_ptr<pc::Host> MakeTestHost(const host::Options& options, std::string_view text,
                                       std::string& error);
