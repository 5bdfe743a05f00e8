// Files the hosts write for tests and tools: shots, dumps, the end-of-run state.
#pragma once

#include <string>

#include "platform/host.h"

namespace host {

// Writes `text` to `path` through a temporary file, so that the file appears
// whole or not at all.
bool WriteFileWhole(const std::string& path, const std::string& text);

// RETROPC_STATE and RETROPC_SCREEN at the end of a run; failures on stderr.
void WriteEndOutputs(const pc::Settings& settings);

}  // namespace host
