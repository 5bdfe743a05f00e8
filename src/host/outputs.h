// SPDX-License-Identifier: GPL-2.0-or-later
// Files the hosts write for tests and tools: shots, dumps, the end-of-run
// state, each written whole (WriteWhole).
#pragma once

#include <string>

#include "host/write_whole.h"
#include "host/settings.h"

namespace host {

// RETROPC_STATE and RETROPC_SCREEN at the end of a run; failures on stderr.
void WriteEndOutputs(const Options& settings);

}  // namespace host
