// SPDX-License-Identifier: GPL-2.0-or-later
// The sample compiler: the shipped samples, and clear errors for bad input.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/files.h"
#include "support/headless.h"

namespace fs = std::filesystem;
namespace ts = testing_support;

namespace {

const std::string kSamplegen = std::string(TEST_BIN_DIR) + "/../tools/samplegen";

struct Outcome {
  int status;
  std::string err;
};

Outcome Compile(const std::string& dir, const std::string& text, const std::string& out) {
  std::ofstream(dir + "/in.txt") << text;
  const std::string cmd = ts::Quoted(kSamplegen) + " " + ts::Quoted(dir + "/in.txt") + " " +
                          ts::Quoted(out) + " 2>" + ts::Quoted(dir + "/err.txt");
  const int rc = std::system(cmd.c_str());
  return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, ts::ReadFile(dir + "/err.txt")};
}

const std::string kHeader =
    "BIER 50 4\nWEIN 25 10\nKLAR 2 40\nGROESSE 180\nGEWICHT 80\nGESCHLECHT M\n";

TEST(Samplegen, CompilesTheRecordLayout) {
  const std::string dir = ts::TempDir("samplegen_layout");
  const Outcome o =
      Compile(dir,
              "# a comment\nBIER 100 6\r\nWEIN 10 12\nKLAR 4 38\nGROESSE 168\nGEWICHT 60\n"
              "GESCHLECHT W\n\n1: 1 2 3\n24: 10 0 7\n",
              dir + "/OUT.ZEC");
  ASSERT_EQ(o.status, 0) << o.err;
  std::string expected =
      std::string("\x64\x06\xA8\x0A\x0C\x3C\x04\x26\x01", 9) + std::string(72, 0);
  expected[9] = 1;
  expected[33] = 2;
  expected[57] = 3;
  expected[32] = 10;
  expected[80] = 7;
  EXPECT_EQ(ts::ReadFile(dir + "/OUT.ZEC"), expected);
  EXPECT_FALSE(testing_support::TemporaryLeftBeside(dir + "/OUT.ZEC"));
}

struct BadCase {
  const char* name;
  std::string text, message;
};

class SamplegenRefuses : public testing::TestWithParam<BadCase> {};

TEST_P(SamplegenRefuses, WithAClearMessageAndNoFile) {
  const BadCase& c = GetParam();
  const std::string dir = ts::TempDir(std::string("samplegen_") + c.name);
  std::ofstream(dir + "/OLD.ZEC") << "old";
  const Outcome o = Compile(dir, c.text, dir + "/OLD.ZEC");
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
  EXPECT_EQ(ts::ReadFile(dir + "/OLD.ZEC"), "old");
  EXPECT_FALSE(testing_support::TemporaryLeftBeside(dir + "/OLD.ZEC"));
}

INSTANTIATE_TEST_SUITE_P(
    DataFiles, SamplegenRefuses,
    testing::Values(
        BadCase{"Missing", "BIER 50 4\n", "WEIN is missing"},
        BadCase{"Twice", kHeader + "BIER 50 4\n", "in.txt:7: BIER already given in line 1"},
        BadCase{"HourTwice", kHeader + "3: 1 0 0\n3: 0 1 0\n", ":8: hour 3 already given"},
        BadCase{"HourOutside", kHeader + "25: 1 0 0\n", ":7: hour 25 is outside 1..24"},
        BadCase{"TooManyGlasses", kHeader + "2: 11 0 0\n", "glasses 11 is outside 0..10"},
        BadCase{"ShortHour", kHeader + "2: 1 0\n", "takes 3 value(s), not 2"},
        BadCase{"BadNumber", kHeader + "2: 1 x 0\n", "glasses is not a number: \"x\""},
        BadCase{"Weight", "GEWICHT 300\n", ":1: weight 300 is outside 24..254"},
        BadCase{"Sex", "GESCHLECHT X\n", "GESCHLECHT is M or W"},
        BadCase{"Unknown", "BIR 50 4\n", ":1: unknown item \"BIR\""},
        BadCase{"Binary", std::string("\xFF\x00\x01", 3), ":1: unknown item"}),
    [](const testing::TestParamInfo<BadCase>& test) { return std::string(test.param.name); });

TEST(Samplegen, UnreadableInput) {
  const std::string dir = ts::TempDir("samplegen_missing");
  fs::create_directory(dir + "/folder.txt");
  for (const char* input : {"none.txt", "folder.txt"}) {
    const std::string cmd = ts::Quoted(kSamplegen) + " " + ts::Quoted(dir + "/" + input) + " " +
                            ts::Quoted(dir + "/OUT.ZEC") + " 2>" + ts::Quoted(dir + "/err");
    EXPECT_NE(std::system(cmd.c_str()), 0) << input;
    EXPECT_NE(ts::ReadFile(dir + "/err").find("cannot read"), std::string::npos) << input;
    EXPECT_FALSE(fs::exists(dir + "/OUT.ZEC")) << input;
  }
}

TEST(Samplegen, ShippedSamplesAreWholeRecords) {
  for (const char* name : {"MUSTER1.ZEC", "MUSTER2.ZEC", "MUSTER3.ZEC"}) {
    const std::string bytes = ts::ReadFile(std::string(DISK_DIR) + "/" + name);
    ASSERT_EQ(bytes.size(), 81u) << name;
    int glasses = 0;
    for (int i = 9; i < 81; ++i) glasses += static_cast<unsigned char>(bytes[i]);
    EXPECT_GT(glasses, 0) << name;
  }
}

}  // namespace
