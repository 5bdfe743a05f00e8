// SPDX-License-Identifier: GPL-2.0-or-later
// The icon compiler: records from art, and clear errors for bad art.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/headless.h"

namespace fs = std::filesystem;
namespace ts = testing_support;

namespace {

const std::string kIcongen = std::string(TEST_BIN_DIR) + "/../tools/icongen";

struct Outcome {
  int status;
  std::string err;
};

Outcome Compile(const std::string& dir, const std::string& art, const std::string& out) {
  std::ofstream(dir + "/art.txt") << art;
  std::string cmd = ts::Quoted(kIcongen) + " " + ts::Quoted(dir + "/art.txt") + " " +
                    ts::Quoted(out) + " 2>" + ts::Quoted(dir + "/err.txt");
  int rc = std::system(cmd.c_str());
  std::ifstream e(dir + "/err.txt");
  std::stringstream err;
  err << e.rdbuf();
  return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, err.str()};
}

std::vector<unsigned char> Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

const std::string kLegend = "# two colours\ncolour r 4 red\ncolour W 15 white\n";

std::string Rows(int rows, const std::string& row) {
  std::string s;
  for (int j = 0; j < rows; ++j) s += row + "\n";
  return s;
}

const std::string kRedWhite = Rows(30, "rW" + std::string(28, 'r'));

class IcongenTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(kIcongen)) << "build the icongen target first";
    dir_ = ts::TempDir("toolkit_icongen");
  }
  std::string dir_;
};

TEST_F(IcongenTest, WritesOneRecordPerIconWithStripsOfTwoColumns) {
  std::string out = dir_ + "/OUT.ICN";
  Outcome r = Compile(dir_,
                      kLegend + "icon ONE\n" + kRedWhite + "\n# next\nicon ACHTZEHN\n" +
                          Rows(30, std::string(30, 'W')),
                      out);
  ASSERT_EQ(r.status, 0) << r.err;
  auto b = Bytes(out);
  ASSERT_EQ(b.size(), 918u);
  EXPECT_EQ(b[0], 3);
  EXPECT_EQ(std::string(b.begin() + 1, b.begin() + 4), "ONE");
  for (int i = 4; i < 9; ++i) EXPECT_EQ(b[i], 0);
  for (int j = 0; j < 30; ++j) EXPECT_EQ(b[9 + j], 0x4F) << j;   // column pair 1
  for (int j = 0; j < 30; ++j) EXPECT_EQ(b[39 + j], 0x44) << j;  // column pair 2
  EXPECT_EQ(b[459], 8);
  EXPECT_EQ(std::string(b.begin() + 460, b.begin() + 468), "ACHTZEHN");
  EXPECT_EQ(b[459 + 9], 0xFF);
}

TEST_F(IcongenTest, RejectsBadArtNamingTheLine) {
  struct Case {
    const char* what;
    std::string art;
    std::string line;
  };
  const std::string head = kLegend + "icon A\n";  // the icon line is line 4
  std::string shortRow = kRedWhite;
  shortRow.replace(31 * 2, 31, std::string(29, 'r') + "\n");  // row 3, line 7
  std::string unknown = kRedWhite;
  unknown[31 * 4 + 10] = 'x';  // row 5, line 9
  const Case cases[] = {
      {"row too short", head + shortRow, ":7:"},
      {"row too long", head + Rows(30, std::string(31, 'r')), ":5:"},
      {"too few rows", head + Rows(29, std::string(30, 'r')), ":34:"},
      {"too few rows before the next icon", head + Rows(3, std::string(30, 'r')) + "icon B\n",
       ":8:"},
      {"too many rows", head + Rows(31, std::string(30, 'r')), ":35:"},
      {"unknown colour", head + unknown, ":9:"},
      {"missing name", kLegend + "icon\n" + kRedWhite, ":4:"},
      {"name too long", kLegend + "icon NEUNZEHNT\n" + kRedWhite, ":4:"},
      {"bad colour number", "colour r 16\n", ":1:"},
      {"colour defined twice", kLegend + "colour r 3\n", ":4:"},
      {"stray text", kLegend + "hello\n", ":4:"},
      {"no icons", kLegend, ":3:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string out = dir_ + "/BAD.ICN";
    Outcome r = Compile(dir_, c.art, out);
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find(c.line), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(out));
  }
}

TEST_F(IcongenTest, TheShippedArtHasEveryIconTheProgramDraws) {
  std::string out = dir_ + "/ZECHOMAT.ICN";
  std::ifstream in(std::string(SOURCE_DIR) + "/data/icons.txt");
  std::stringstream art;
  art << in.rdbuf();
  Outcome r = Compile(dir_, art.str(), out);
  ASSERT_EQ(r.status, 0) << r.err;
  auto b = Bytes(out);
  ASSERT_EQ(b.size() % 459, 0u);
  std::set<std::string> names;
  std::set<std::vector<unsigned char>> pictures;
  for (std::size_t at = 0; at < b.size(); at += 459) {
    names.insert(std::string(b.begin() + at + 1, b.begin() + at + 1 + b[at]));
    pictures.insert(std::vector<unsigned char>(b.begin() + at + 9, b.begin() + at + 459));
  }
  const std::set<std::string> drawn = {"END",    "LOAD",   "SAVE",    "INFO", "LEX",  "BLUT",
                                       "TRECH",  "AUP",    "ADOWN",   "BIER", "WEIN", "KLAR",
                                       "AKLO",   "PERSON", "GEWICHT", "FRAU", "MANN", "DRUCKER",
                                       "ASTART", "ASTOP",  "APGUP",   "APGDN"};
  EXPECT_EQ(names, drawn);
  EXPECT_EQ(pictures.size(), names.size());  // no two alike
}

}  // namespace
