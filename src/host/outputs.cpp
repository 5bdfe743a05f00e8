// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/outputs.h"

#include <cerrno>
#include <cstdio>

namespace host {
namespace {

void WriteEndOutput(const char* setting, const std::string& path, const std::string& bytes) {
  if (path.empty() || WriteWhole(path, bytes)) return;
  // A FIFO without a reader is not waited for.
  const char* why = errno == ENXIO ? "nobody reads" : "cannot write";
  std::fprintf(stderr, "%s: %s %s\n", setting, why, path.c_str());
}

}  // namespace

void WriteEndOutputs(const Options& settings) {
  WriteEndOutput("RETROPC_STATE", settings.state, pc::StateJson());
  WriteEndOutput("RETROPC_SCREEN", settings.screen, pc::ScreenJson());
}

}  // namespace host
