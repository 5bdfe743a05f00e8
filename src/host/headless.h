// The headless host: a virtual clock and an input script.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/pc.h"

// Thrown instead of ending the process when a HeadlessHost made for an
// in-process test runs out of script.
struct ScriptEnded : std::runtime_error {
  ScriptEnded() : std::runtime_error("input script ended") {}
};

// Reads the script named by settings.input; nullptr with a message (line
// number included) in `error` when it cannot be read.
std::unique_ptr<pc::Host> MakeHeadlessHost(const pc::Settings& settings, std::string& error);

// For in-process tests: a headless host running the script `text`; when the
// script runs out while the program waits, it throws ScriptEnded.
std::unique_ptr<pc::Host> MakeTestHost(const pc::Settings& settings, std::string_view text,
                                       std::string& error);
