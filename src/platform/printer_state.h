// LPT1's host side and the job in hand, as the machine holds them.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host.h"

namespace pc::printer {

struct State {
  Settings::Printer kind = Settings::Printer::kNone;
  std::string target;
  std::string job;  // CP437 bytes of the pipe job in hand
  uint64_t lastOutput = 0;
  std::vector<pid_t> children;
  bool reported = false;
  uint64_t writes = 0;  // Write calls, for WriteCount
};

// Power-on: the printer the settings name; a pipe job still in hand goes out.
void Reset(const Settings& settings);
// A pipe job in hand goes out (the machine is switched off or replaced).
void EndJob();

}  // namespace pc::printer
