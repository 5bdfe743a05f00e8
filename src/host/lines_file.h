// SPDX-License-Identifier: GPL-2.0-or-later
// The files a run writes line by line as things happen (JSON Lines): the
// trace (RETROPC_TRACE) and the announcements (RETROPC_SEMANTICS).
#pragma once

#include <functional>
#include <string>

namespace host {

// Writes each line to the file at `path` (made anew), flushed at once so that
// a crash loses nothing already written. A file that cannot be made is
// reported on standard error under the name of its `setting` and gives an
// empty sink: nothing is written. Never waits for a FIFO's reader: one that
// nobody reads is told ("nobody reads PATH") and gives an empty sink too.
std::function<void(const std::string&)> LinesFile(const std::string& path, const char* setting);

// Whether `path` is a FIFO (or the like) that nobody reads now.
bool NobodyReads(const std::string& path);

}  // namespace host
