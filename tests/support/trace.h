// SPDX-License-Identifier: GPL-2.0-or-later
// Tests that read the trace give the machine a trace file as the host does.
#pragma once

#include <string>

#include "host/lines_file.h"
#include "platform/trace.h"

namespace testing_support {

// An empty path, or one that cannot be written: no trace.
inline void OpenTrace(const std::string& path) {
  pc::trace::Attach(path.empty() ? nullptr : host::LinesFile(path, "RETROPC_TRACE"));
}

}  // namespace testing_support
