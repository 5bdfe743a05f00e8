// SPDX-License-Identifier: GPL-2.0-or-later
// The host's ends of LPT1: a file the bytes are appended to, a command each
// job is piped to (the print spooler), or none.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "host/settings.h"
#include "platform/printer.h"

namespace host {

// The sink RETROPC_LPT1 names; nullptr for none.
std::shared_ptr<pc::PrintSink> MakePrintSink(const Options& options);
// The spooler's sink: each job to `command`; one that fails or runs longer
// than `patience` is reported, and a run's end waits `patience` at most,
// then ends the commands still running (TERM, then KILL) and tells which
// job was cut.
// The file's sink: bytes appended to `path`; a FIFO or device without a
// reader is not ready, one whose reader goes or takes nothing for `patience`
// fails, and that is told once.
std::shared_ptr<pc::PrintSink> MakeFileSink(const std::string& path,
                                            std::chrono::milliseconds patience);
std::shared_ptr<pc::PrintSink> MakePipeSink(const std::string& command,
                                            std::chrono::milliseconds patience);
// The spooler's default printer: asks the spooler (lpstat -d) the first time
// printing needs the printer; a pipe to `command` when it names one, else
// a printer that is not ready.
std::shared_ptr<pc::PrintSink> MakeSpoolerSink(const std::string& command,
                                               std::chrono::milliseconds patience);

}  // namespace host
