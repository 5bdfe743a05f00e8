// SPDX-License-Identifier: GPL-2.0-or-later
// The terminal host: the PC's screen in the terminal the program was started
// in (over SSH, on a console, in a terminal window), its keys and mouse.
#pragma once

#include <memory>
#include <string>

#include "host/runtime.h"
#include "host/settings.h"
#include "platform/host.h"

namespace host::terminal {

// Takes over the terminal on standard input and output and asks what it
// can do; nullptr with a message in `error` when they are no terminal.
std::unique_ptr<host::Medium> MakeTerminalMedium(const host::Settings& settings,
                                                 std::string& error);

// The line ZECHOMAT's graphics end with in a terminal without pictures.
std::string NoGraphicsMessage();

}  // namespace host::terminal
