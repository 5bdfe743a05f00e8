// SPDX-License-Identifier: GPL-2.0-or-later
// The PC's settings as any environment: one NAME=VALUE a line, each name
// taken as RETROPC_NAME. Either read or refused with a message.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <sstream>

#include "fuzz/fuzz_pc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // putenv with strings of our own: setenv would keep every value ever set.
  static std::vector<std::string> vars;
  for (const std::string& var : vars) unsetenv(var.substr(0, var.find('=')).c_str());
  vars.clear();
  std::istringstream lines(std::string(reinterpret_cast<const char*>(data), size));
  for (std::string line; std::getline(lines, line) && vars.size() < 64;) {
    if (line.find('=') == std::string::npos || line.find('\0') != std::string::npos) continue;
    vars.push_back("RETROPC_" + line);
  }
  // The default printer asks the host's spooler: not on every input.
  vars.push_back("RETROPC_LPT1=none");
  for (std::string& var : vars)
    if (var != "RETROPC_LPT1=none" || !std::getenv("RETROPC_LPT1")) putenv(var.data());
  host::Settings settings;
  std::string error;
  if (!host::ReadSettings(fuzz::Drive() + "/PROGRAM.EXE", settings, error) && error.empty())
    std::abort();
  return 0;
}
