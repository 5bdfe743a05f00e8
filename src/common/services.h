// SPDX-License-Identifier: GPL-2.0-or-later
// DOS, printer and palette services shared by both programs.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/dos.h"

// Find first / find next into the caller's disk transfer area.
bool FileFound(std::string_view pattern, uint16_t attributeMask);
bool FindNextFile();

// The module's part of the program's memory: the printer stream, LPT1
// opened for output and switched to raw mode.
struct ServicesState {
  pc::dos::TextFile PrinterFile;
};
ServicesState& ServicesModule();
void OpenPrinterFile();
bool PrinterReady(pc::dos::TextFile& printer);

// One of the 16 colours through the DAC register of the default mapping.
void SetPaletteColor(int colour, int red, int green, int blue);
