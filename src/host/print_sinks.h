// The host's ends of LPT1: a file the bytes are appended to, a command each
// job is piped to (the print spooler), or none.
#pragma once

#include <memory>

#include "platform/host.h"
#include "platform/printer.h"

namespace host {

// The sink RETROPC_LPT1 names; nullptr for none.
std::shared_ptr<pc::PrintSink> MakePrintSink(const pc::Settings& settings);

}  // namespace host
