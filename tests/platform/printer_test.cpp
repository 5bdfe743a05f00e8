// SPDX-License-Identifier: GPL-2.0-or-later
// LPT1: the device as DOS shows it, and the host's file, pipe and no printer.
#include "platform/printer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/cp437.h"
#include "platform/dos.h"
#include "host/attach.h"
#include "platform/host.h"
#include "support/pc.h"

namespace {

namespace fs = std::filesystem;
using namespace pc::dos;

using testing_support::ClockHost;

class Printer : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/printer_XXXXXX";
    top_ = mkdtemp(pattern);
    settings_.clock = host::Options::Clock::kVirtual;
    settings_.drives[2] = top_;
    pc::SetHost(&host_);
    Use(host::Options::Printer::kFile, top_ + "/lpt1.out");
  }
  void TearDown() override {
    pc::printer::Flush();
    pc::SetHost(nullptr);
    fs::remove_all(top_);
  }
  void Use(host::Settings::Printer kind, const std::string& target) {
    settings_.printer = kind;
    settings_.printerTarget = target;
    host::PowerOn(settings_);
  }
  std::string Get(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::string top_;
  host::Settings settings_;
  ClockHost host_;
};

TEST_F(Printer, Lpt1IsADeviceWithARawBit) {
  for (const char* name : {"LPT1", "prn", "LPT1:", "C:\\ANY\\DIR\\LPT1", "lpt1.txt"}) {
    int h = Open(name, Access::kWrite);
    ASSERT_GE(h, 0) << name;
    uint16_t info = 0;
    ASSERT_TRUE(GetDeviceInfo(h, info));
    EXPECT_EQ(info & 0x80, 0x80) << name;
    EXPECT_EQ(info & 0x20, 0) << name;
    ASSERT_TRUE(SetDeviceInfo(h, info | 0x20));
    ASSERT_TRUE(GetDeviceInfo(h, info));
    EXPECT_EQ(info & 0xA0, 0xA0) << name;
    uint8_t status = 0;
    ASSERT_TRUE(GetOutputStatus(h, status));
    EXPECT_EQ(status, 0xFF);
    Close(h);
  }
  EXPECT_FALSE(fs::exists(top_ + "/LPT1.TXT"));

  int file = Create("C:\\PLAIN.TXT");
  uint16_t info = 0xFFFF;
  ASSERT_TRUE(GetDeviceInfo(file, info));
  EXPECT_EQ(info & 0x80, 0);
  EXPECT_EQ(info & 0x3F, 2);  // drive C:
  uint8_t status = 0;
  ASSERT_TRUE(GetOutputStatus(file, status));
  EXPECT_EQ(status, 0xFF);
  Close(file);
}

TEST_F(Printer, FileTargetGetsBytesAppendedUnchanged) {
  std::ofstream(top_ + "/lpt1.out", std::ios::binary) << "before|";
  std::string all;
  for (int c = 0; c < 256; ++c) all.push_back(static_cast<char>(c));
  pc::dos::TextFile lpt;
  ASSERT_TRUE(lpt.OpenDevice("LPT1"));
  EXPECT_TRUE(lpt.Write(all));
  EXPECT_TRUE(lpt.WriteLn("ÄÖÜ"_cp.view()));
  EXPECT_TRUE(lpt.Close());
  EXPECT_EQ(Get(top_ + "/lpt1.out"), "before|" + all + "\x8E\x99\x9A\r\n");

  Use(host::Options::Printer::kFile, top_ + "/no/such/dir/out");
  EXPECT_FALSE(pc::printer::Ready());
  EXPECT_FALSE(pc::printer::Write("x"));
}

TEST_F(Printer, NoPrinterIsNeverReady) {
  Use(host::Options::Printer::kNone, "");
  pc::dos::TextFile lpt;
  ASSERT_TRUE(lpt.OpenDevice("LPT1"));
  uint8_t status = 0xFF;
  ASSERT_TRUE(GetOutputStatus(lpt.Handle(), status));
  EXPECT_EQ(status, 0x00);
  EXPECT_FALSE(lpt.WriteLn());
  EXPECT_EQ(ExtendedError(), kNotReady);
  EXPECT_EQ(Write(lpt.Handle(), "x", 1), -1);
}

TEST_F(Printer, PipeGetsEachJobAsUtf8AfterAPause) {
  const std::string out = top_ + "/job.txt";
  Use(host::Options::Printer::kPipe, "cat >> '" + out + "'");
  EXPECT_TRUE(pc::printer::Ready());
  host_.millis = 1000;
  ASSERT_TRUE(pc::printer::Write("Grüße\r\n\f\t\x1B"_cp.view()));
  host_.millis = 2999;
  pc::printer::Tick(host_.millis);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(fs::exists(out));  // the job is still open
  host_.millis = 3000;
  pc::printer::Tick(host_.millis);
  // Jobs are handed over in the background; let the first one arrive.
  for (int i = 0; i < 200 && Get(out).empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(pc::printer::Write("2."));
  pc::printer::Flush();  // ends the second job and waits for the command
  EXPECT_EQ(Get(out),
            "Grüße\r\n\f\t\x1B"
            "2.");
}

TEST_F(Printer, MissingCommandIsReportedOnce) {
  Use(host::Options::Printer::kPipe, "no-such-printer-command-here");
  testing::internal::CaptureStderr();
  EXPECT_TRUE(pc::printer::Write("one"));
  pc::printer::Flush();
  EXPECT_TRUE(pc::printer::Write("two"));
  pc::printer::Flush();
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("no-such-printer-command-here"), std::string::npos) << err;
  EXPECT_EQ(err.find("LPT1"), err.rfind("LPT1")) << err;
}

}  // namespace
