// DOS, printer and palette services shared by both programs.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/dos.h"

// Find first / find next into the caller's disk transfer area.
bool FileFound(std::string_view pattern, uint16_t attributeMask);
bool FindNextFile();

// The printer stream: LPT1 opened for output and switched to raw mode.
extern pc::dos::TextFile PrinterFile;
void OpenPrinterFile();
bool PrinterReady(pc::dos::TextFile& printer);

// One of the 16 colours through the DAC register of the default mapping.
void SetPaletteColor(int colour, int red, int green, int blue);

// The module's globals as loading the program leaves them: the printer stream closed.
void ResetServicesModule();
