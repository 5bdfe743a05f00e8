// The files a run writes line by line as things happen (JSON Lines): the
// trace (RETROPC_TRACE) and the announcements (RETROPC_SEMANTICS).
#pragma once

#include <functional>
#include <string>

namespace host {

// Writes each line to the file at `path` (made anew), flushed at once so that
// a crash loses nothing already written. A file that cannot be made is
// reported on standard error under the name of its `setting` and gives an
// empty sink: nothing is written. A FIFO nobody reads ends the start with
// status 1.
std::function<void(const std::string&)> LinesFile(const std::string& path, const char* setting);

}  // namespace host
