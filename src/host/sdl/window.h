// SPDX-License-Identifier: GPL-2.0-or-later
// The window host: the PC's screen in a real SDL2 window, host keyboard and mouse.
#pragma once

#include <memory>
#include <string>

#include "host/runtime.h"
#include "host/settings.h"
#include "platform/host.h"

// nullptr with a message in `error` when no window can be opened.
std::unique_ptr<host::Medium> MakeWindowMedium(const host::Settings& settings,
                                               std::string& error);
// The same on a runtime of its own.
std::unique_ptr<pc::Host> MakeWindowHost(const host::Settings& settings, std::string& error);
