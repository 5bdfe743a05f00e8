// The trace file (RETROPC_TRACE): where the machine's trace lines go.
#pragma once

#include <functional>
#include <string>

namespace host {

// Writes each line to the file at `path` (made anew), flushed at once so that
// a crash loses nothing already traced. A file that cannot be made is
// reported on standard error and gives an empty sink: no trace.
std::function<void(const std::string&)> TraceFile(const std::string& path);

}  // namespace host
