// SPDX-License-Identifier: GPL-2.0-or-later
#include "common/services.h"

#include "platform/bios.h"
#include "platform/pc.h"

ServicesState& ServicesModule() { return pc::ProgramMemory<ServicesState>(); }

bool FileFound(std::string_view pattern, uint16_t attributeMask) {
  // DOS takes the pattern as a zero-terminated string.
  return pc::dos::FindFirst(pattern.substr(0, pattern.find('\0')), attributeMask);
}

bool FindNextFile() { return pc::dos::FindNext(); }

void OpenPrinterFile() {
  auto& PrinterFile = ServicesModule().PrinterFile;
  if (!PrinterFile.OpenDevice("LPT1")) return;
  uint16_t info = 0;
  // Raw mode: characters reach the printer unchanged. DOS wants the high
  // byte clear when the word is written back.
  if (pc::dos::GetDeviceInfo(PrinterFile.Handle(), info))
    pc::dos::SetDeviceInfo(PrinterFile.Handle(), static_cast<uint16_t>((info & 0x00FF) | 0x20));
}

bool PrinterReady(pc::dos::TextFile& printer) {
  uint8_t status = 0;
  return printer.IsOpen() && pc::dos::GetOutputStatus(printer.Handle(), status) && status == 0xFF;
}

void SetPaletteColor(int colour, int red, int green, int blue) {
  int reg = colour;
  if (colour == 6)
    reg = 20;
  else if (colour >= 8 && colour <= 15)
    reg = colour + 48;
  pc::bios::SetDacRegister(static_cast<uint16_t>(reg), static_cast<uint8_t>(red),
                           static_cast<uint8_t>(green), static_cast<uint8_t>(blue));
}
