// SPDX-License-Identifier: GPL-2.0-or-later
// Pictures of the PC's screen as PNG files.
#pragma once

#include <string>

#include "platform/vga.h"

namespace host {

// Writes `frame` as an 8-bit RGB PNG. The file appears whole or not at all;
// false with a message in `error` when it cannot be written.
bool WritePng(const std::string& path, const pc::vga::Frame& frame, std::string& error);

}  // namespace host
