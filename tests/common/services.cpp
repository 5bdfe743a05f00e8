// SPDX-License-Identifier: GPL-2.0-or-later
#include "common/services.h"

#include <gtest/gtest.h>

#include <fstream>

#include "common/text.h"
#include "host/attach.h"
#include "platform/host.h"
#include "platform/vga.h"
#include "support/headless.h"

namespace {

host::Settings Headless() {
  host::Settings s;
  s.clock = host::Options::Clock::kVirtual;
  return s;
}

// A headless PC whose printer writes to a file in a directory of its own.
host::Settings WithFilePrinter(const std::string& dirName) {
  host::Settings s = Headless();
  s.printer = host::Options::Printer::kFile;
  s.printerTarget = testing_support::TempDir(dirName) + "/lpt1.txt";
  return s;
}

TEST(SetPaletteColor, UsesTheDefaultMappingsRegister) {
  host::PowerOn(Headless());
  struct Case {
    int colour, reg;
  } cases[] = {{0, 0}, {3, 3}, {5, 5}, {6, 20}, {7, 7}, {8, 56}, {14, 62}, {15, 63}};
  for (const Case& c : cases) {
    SetPaletteColor(c.colour, 1 + c.colour, 2, 3);
    pc::vga::Rgb6 rgb = pc::vga::Dac(c.reg);
    EXPECT_EQ(rgb.r, 1 + c.colour) << c.colour;
    EXPECT_EQ(rgb.g, 2);
    EXPECT_EQ(rgb.b, 3);
  }
}

TEST(FileFound, FindsFirstAndNextAndHonoursTheTerminator) {
  host::Settings s = Headless();
  std::string dir = testing_support::TempDir("common_filefound");
  std::ofstream(dir + "/A.ZEC") << "x";
  std::ofstream(dir + "/B.ZEC") << "y";
  s.drives[2] = dir;
  host::PowerOn(s);
  pc::dos::FindData dta;
  pc::dos::SetDta(&dta);

  ASSERT_TRUE(FileFound("C:\\*.ZEC", 0x3F));
  std::string first = dta.name;
  ASSERT_TRUE(FindNextFile());
  EXPECT_NE(dta.name, first);
  EXPECT_FALSE(FindNextFile());

  EXPECT_FALSE(FileFound("C:\\*.LEX", 0x3F));
  // What follows a NUL is not part of the name.
  EXPECT_TRUE(FileFound(std::string("C:\\A.ZEC\0.X", 11), 0x3F));
}

TEST(Printer, RawModeAndReadiness) {
  host::Settings s = WithFilePrinter("common_printer");
  host::PowerOn(s);
  OpenPrinterFile();
  ASSERT_TRUE(ServicesModule().PrinterFile.IsOpen());
  uint16_t info = 0;
  ASSERT_TRUE(pc::dos::GetDeviceInfo(ServicesModule().PrinterFile.Handle(), info));
  EXPECT_TRUE(info & 0x20);
  EXPECT_TRUE(PrinterReady(ServicesModule().PrinterFile));
  ServicesModule().PrinterFile.Close();

  s.printer = host::Options::Printer::kNone;
  host::PowerOn(s);
  OpenPrinterFile();
  EXPECT_FALSE(PrinterReady(ServicesModule().PrinterFile));
  ServicesModule().PrinterFile.Close();
  pc::dos::TextFile never;
  EXPECT_FALSE(PrinterReady(never));
}

// The printer stream is the program's, on the machine it was opened on: a
// power-on starts without it, and the old machine finished its job.
TEST(Printer, EachPowerOnStartsWithThePrinterStreamClosed) {
  host::Settings s = WithFilePrinter("common_printer_power");
  host::PowerOn(s);
  OpenPrinterFile();
  ASSERT_TRUE(ServicesModule().PrinterFile.Write("ONE"));

  host::PowerOn(s);
  EXPECT_FALSE(ServicesModule().PrinterFile.IsOpen());
  EXPECT_FALSE(PrinterReady(ServicesModule().PrinterFile));
  EXPECT_EQ(testing_support::ReadFile(s.printerTarget), "ONE");
}

}  // namespace
