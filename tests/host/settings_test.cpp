// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "host/attach.h"
#include "host/print_sinks.h"
#include "platform/host.h"
#include "support/headless.h"

namespace {

const char* const kAll[] = {
    "RETROPC_DISPLAY", "RETROPC_SCALE",    "RETROPC_LPT1",    "RETROPC_DATE",   "RETROPC_HEAP",
    "RETROPC_MOUSE",   "RETROPC_GRAPHICS", "RETROPC_INPUT",   "RETROPC_TRACE",  "RETROPC_STATE",
    "RETROPC_SCREEN",  "RETROPC_DRIVE_C",  "RETROPC_DRIVE_D", "RETROPC_SPEECH", "RETROPC_BLINK",
    "RETROPC_TERMINAL_VIEW"};

class SettingsTest : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : kAll) unsetenv(name);
    setenv("RETROPC_LPT1", "none", 1);  // no spooler look-up in these tests
    dir_ = testing_support::TempDir("settings");
  }
  void TearDown() override {
    for (const char* name : kAll) unsetenv(name);
  }
  bool Read(host::Settings& s, std::string& error) {
    return host::ReadSettings(dir_ + "/PROG.EXE", s, error);
  }
  std::string dir_;
};

TEST_F(SettingsTest, DefaultsPutTheProgramsDirectoryOnC) {
  unsetenv("RETROPC_LPT1");
  host::Settings s;
  std::string error;
  ASSERT_TRUE(Read(s, error)) << error;
  EXPECT_EQ(s.display, host::Options::Display::kWindow);
  EXPECT_EQ(s.drives[2], std::filesystem::canonical(dir_).string());
  EXPECT_TRUE(s.drives[3].empty());
  EXPECT_EQ(s.programHostPath, dir_ + "/PROG.EXE");
  EXPECT_EQ(s.heap, 450000);
  EXPECT_TRUE(s.mouse);
  EXPECT_TRUE(s.graphics);
  EXPECT_EQ(s.year, 0);
  EXPECT_TRUE(s.input.empty());
  EXPECT_FALSE(s.speech);
}

TEST_F(SettingsTest, ReadsEveryGoodValue) {
  std::string other = testing_support::TempDir("settings-d");
  setenv("RETROPC_DISPLAY", "headless", 1);
  setenv("RETROPC_SCALE", "3", 1);
  setenv("RETROPC_DRIVE_C", other.c_str(), 1);
  setenv("RETROPC_DRIVE_D", dir_.c_str(), 1);
  setenv("RETROPC_LPT1", "file:/tmp/lpt1.txt", 1);
  setenv("RETROPC_DATE", "2024-02-29", 1);
  setenv("RETROPC_HEAP", "1000", 1);
  setenv("RETROPC_MOUSE", "none", 1);
  setenv("RETROPC_GRAPHICS", "none", 1);
  setenv("RETROPC_INPUT", "in.txt", 1);
  setenv("RETROPC_TRACE", "t.jsonl", 1);
  setenv("RETROPC_SPEECH", "1", 1);
  setenv("RETROPC_TERMINAL_VIEW", "text", 1);
  setenv("RETROPC_BLINK", "off", 1);
  host::Settings s;
  std::string error;
  ASSERT_TRUE(Read(s, error)) << error;
  EXPECT_EQ(s.display, host::Options::Display::kHeadless);
  EXPECT_EQ(s.scale, 3);
  EXPECT_EQ(s.drives[2], std::filesystem::canonical(other).string());
  EXPECT_EQ(s.drives[3], std::filesystem::canonical(dir_).string());
  EXPECT_EQ(s.printer, host::Options::Printer::kFile);
  EXPECT_EQ(s.printerTarget, "/tmp/lpt1.txt");
  EXPECT_EQ(std::tuple(s.year, s.month, s.day), std::tuple(2024, 2, 29));
  EXPECT_EQ(s.heap, 1000);
  EXPECT_EQ(s.terminalView, host::Options::TerminalView::kText);
  EXPECT_FALSE(s.mouse);
  EXPECT_FALSE(s.graphics);
  EXPECT_EQ(s.input, "in.txt");
  EXPECT_EQ(s.trace, "t.jsonl");
  EXPECT_TRUE(s.speech);
  EXPECT_TRUE(s.steadyBlink);

  setenv("RETROPC_LPT1", "pipe:cat > /dev/null", 1);
  ASSERT_TRUE(Read(s, error)) << error;
  EXPECT_EQ(s.printer, host::Options::Printer::kPipe);
  EXPECT_EQ(s.printerTarget, "cat > /dev/null");
}

// A stand-in for the print spooler's lpstat on PATH, with or without a default printer.
class SpoolerTest : public SettingsTest {
 protected:
  void FakeLpstat(const std::string& output) {
    const std::string bin = testing_support::TempDir("settings-lpstat");
    const std::string lpstat = bin + "/lpstat";
    FILE* f = fopen(lpstat.c_str(), "w");
    ASSERT_NE(f, nullptr);
    asked_ = bin + "/asked";
    fprintf(f, "#!/bin/sh\necho >> '%s'\necho '%s'\n", asked_.c_str(), output.c_str());
    fclose(f);
    std::filesystem::permissions(lpstat, std::filesystem::perms::owner_all);
    path_ = getenv("PATH") ? getenv("PATH") : "";
    setenv("PATH", (bin + ":" + path_).c_str(), 1);
    unsetenv("RETROPC_LPT1");
  }
  void TearDown() override {
    if (!path_.empty()) setenv("PATH", path_.c_str(), 1);
    SettingsTest::TearDown();
  }
  // How often lpstat was asked.
  size_t Asked() const { return testing_support::ReadFile(asked_).size(); }
  std::string path_, asked_;
};

TEST_F(SpoolerTest, TheDefaultPrinterGetsJobsTitledWithTheProgramsName) {
  FakeLpstat("system default destination: office");
  const std::pair<const char*, const char*> cases[] = {
      {"ZECHOMAT.EXE", "lp -t ZECHOMAT"},
      {"INSTALL.EXE", "lp -t INSTALL"},
      {"my prog;rm -rf x.EXE", "lp -t myprogrm-rfx"},  // the shell sees no command
      {"$().EXE", "lp"},
  };
  for (auto [program, command] : cases) {
    host::Settings s;
    std::string error;
    ASSERT_TRUE(host::ReadSettings(dir_ + "/" + program, s, error)) << error;
    EXPECT_EQ(s.printer, host::Options::Printer::kSpooler) << program;
    EXPECT_EQ(s.printerTarget, command) << program;
  }
  // The spooler is asked once printing needs the printer, not at the start.
  host::Settings s;
  std::string error;
  ASSERT_TRUE(Read(s, error)) << error;
  EXPECT_EQ(Asked(), 0u);
  auto sink = host::MakePrintSink(s);
  ASSERT_NE(sink, nullptr);
  EXPECT_EQ(Asked(), 0u);
  EXPECT_TRUE(sink->Ready());
  EXPECT_TRUE(sink->Ready());
  EXPECT_EQ(Asked(), 1u);
}

TEST_F(SpoolerTest, NoDefaultPrinterIsNoPrinter) {
  FakeLpstat("no system default destination");
  host::Settings s;
  std::string error;
  ASSERT_TRUE(Read(s, error)) << error;
  auto sink = host::MakePrintSink(s);
  ASSERT_NE(sink, nullptr);
  EXPECT_FALSE(sink->Ready());
  EXPECT_FALSE(sink->Write("x"));
  EXPECT_EQ(Asked(), 1u);
}

TEST_F(SettingsTest, BadValuesAreNamed) {
  const std::pair<const char*, const char*> cases[] = {
      {"RETROPC_DISPLAY", "fullscreen"},
      {"RETROPC_SCALE", "abc"},
      {"RETROPC_SCALE", "0"},
      {"RETROPC_SCALE", "-2"},
      {"RETROPC_DATE", "2023-02-29"},
      {"RETROPC_DATE", "2024-13-01"},
      {"RETROPC_DATE", "24-01-01"},
      {"RETROPC_HEAP", "lots"},
      {"RETROPC_HEAP", "4500000000"},
      {"RETROPC_MOUSE", "yes"},
      {"RETROPC_GRAPHICS", "ega"},
      {"RETROPC_SPEECH", "yes"},
      {"RETROPC_SPEECH", "on"},
      {"RETROPC_TERMINAL_VIEW", "sixel"},
      {"RETROPC_BLINK", "0"},
      {"RETROPC_BLINK", "steady"},
      {"RETROPC_LPT1", "lpt:1"},
      {"RETROPC_LPT1", "file:"},
      {"RETROPC_DRIVE_D", "/no/such/dir"},
  };
  for (auto [name, value] : cases) {
    setenv(name, value, 1);
    host::Settings s;
    std::string error;
    EXPECT_FALSE(Read(s, error)) << name << "=" << value;
    EXPECT_EQ(error.rfind(std::string(name) + ":", 0), 0u) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
    unsetenv(name);
    if (std::string(name) == "RETROPC_LPT1") setenv(name, "none", 1);
  }
}

TEST_F(SettingsTest, AFileIsNoDrive) {
  std::string file = dir_ + "/plain.txt";
  FILE* f = fopen(file.c_str(), "w");
  fclose(f);
  setenv("RETROPC_DRIVE_C", file.c_str(), 1);
  host::Settings s;
  std::string error;
  EXPECT_FALSE(Read(s, error));
  EXPECT_NE(error.find("RETROPC_DRIVE_C"), std::string::npos);
}

}  // namespace
