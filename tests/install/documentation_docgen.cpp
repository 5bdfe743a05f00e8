// SPDX-License-Identifier: GPL-2.0-or-later
// The manual's converter: CP437 with CR LF lines, and no line that would wrap
// on an 80-column printer after INSTALL's margin of four blanks.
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

const std::string kDocgen = std::string(TEST_BIN_DIR) + "/../tools/docgen";

class DocgenTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(kDocgen)) << "build the docgen target first";
    dir_ = ts::TempDir("install_docgen");
  }
  // Converts `text`; the status, with the messages in err_.
  int Convert(const std::string& text) {
    std::ofstream(dir_ + "/doc.txt", std::ios::binary) << text;
    const std::string cmd = ts::Quoted(kDocgen) + " " + ts::Quoted(dir_ + "/doc.txt") + " " +
                            ts::Quoted(Out()) + " 2>" + ts::Quoted(dir_ + "/err.txt");
    const int rc = std::system(cmd.c_str());
    err_ = ts::ReadFile(dir_ + "/err.txt");
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  }
  std::string Out() const { return dir_ + "/OUT.DOC"; }
  std::string dir_, err_;
};

TEST_F(DocgenTest, WritesCp437WithCrLfAndTakesSeventySixCharacters) {
  const std::string full(76, 'X');
  ASSERT_EQ(Convert("GRÖSSE\n" + full + "\r\n\nÄ" + std::string(75, '-') + "\n"), 0) << err_;
  EXPECT_EQ(ts::ReadFile(Out()),
            "GR\x99SSE\r\n" + full + "\r\n\r\n\x8E" + std::string(75, '-') + "\r\n");
}

TEST_F(DocgenTest, RefusesABadLineNamingItAndWritesNothing) {
  struct Case {
    std::string text, message;
  } cases[] = {
      // An umlaut is one column: 77 characters are one too many.
      {"KURZ\n\n  Ü" + std::string(74, 'X') + "\n", "doc.txt:3: line has more than 76 characters"},
      {std::string(100, 'X'), "doc.txt:1: line has more than 76 characters"},
      {"EURO \xE2\x82\xAC\n", "doc.txt:1: character U+20AC is not in code page 437"},
      {"A\nTAB\tTAB\n", "doc.txt:2: character U+0009"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Convert("ALT\n"), 0);
    const std::string before = ts::ReadFile(Out());
    EXPECT_EQ(Convert(c.text), 1) << c.text;
    EXPECT_NE(err_.find(dir_ + "/" + c.message), std::string::npos) << err_;
    EXPECT_EQ(ts::ReadFile(Out()), before) << c.text;
    EXPECT_FALSE(testing_support::TemporaryLeftBeside(Out())) << c.text;
  }
}

// A size figure counts the files named and the converted documentation itself,
// in MB of 1024 x 1024 bytes rounded up to a tenth.
TEST_F(DocgenTest, PutsTheSpaceOfTheFilesAndItselfIntoTheText) {
  struct Case {
    std::uintmax_t bytes;  // of the files besides the documentation
    std::string figure;
  } cases[] = {
      {0, "0,1"},
      {104857 - 8, "0,1"},    // with its own 8 bytes ("0,1 MB" CR LF) just a tenth
      {104857 - 7, "0,2"},    // one byte more
      {10 * 104858, "1,1"},   // ten tenths and a few bytes
      {3 * 1048576, "3,1"},   // the documentation's own bytes round it up
  };
  for (const Case& c : cases) {
    std::ofstream(dir_ + "/big", std::ios::binary) << std::string(c.bytes / 2, 'x');
    std::ofstream(dir_ + "/rest", std::ios::binary) << std::string(c.bytes - c.bytes / 2, 'y');
    std::ofstream(dir_ + "/doc.txt", std::ios::binary) << "@PLATZ@ MB\n";
    const std::string cmd = ts::Quoted(kDocgen) + " " + ts::Quoted(dir_ + "/doc.txt") + " " +
                            ts::Quoted(Out()) + " --size PLATZ " + ts::Quoted(dir_ + "/big") +
                            " " + ts::Quoted(dir_ + "/rest") + " 2>" + ts::Quoted(dir_ + "/err");
    ASSERT_EQ(std::system(cmd.c_str()), 0) << ts::ReadFile(dir_ + "/err");
    const std::string out = ts::ReadFile(Out());
    EXPECT_EQ(out, c.figure + " MB\r\n") << c.bytes;
  }
}

TEST_F(DocgenTest, RefusesAFigureWithoutValueOrFilesAndWritesNothing) {
  std::ofstream(dir_ + "/file", std::ios::binary) << "x";
  struct Case {
    std::string text, args, message;
  } cases[] = {
      {"PLATZ: @PLATZ@\n", "", "doc.txt:1: \"@PLATZ@\" has no value"},
      {"A\n@GROESSE@ @PLATZ@\n", "--size GROESSE " + dir_ + "/file",
       "doc.txt:2: \"@PLATZ@\" has no value"},
      {"KEIN PLATZ\n", "--size PLATZ " + dir_ + "/file", "no \"@PLATZ@\" in the text"},
      {"@PLATZ@\n", "--size PLATZ " + dir_ + "/none", "cannot read the size of " + dir_ + "/none"},
      {"@PLATZ@\n", "--size PLATZ " + dir_, "cannot read the size of " + dir_},
      // The figure counts towards the line's width.
      {std::string(74, 'X') + "@PLATZ@\n", "--size PLATZ " + dir_ + "/file",
       "doc.txt:1: line has more than 76 characters"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Convert("ALT\n"), 0);
    const std::string before = ts::ReadFile(Out());
    std::ofstream(dir_ + "/doc.txt", std::ios::binary) << c.text;
    const std::string cmd = ts::Quoted(kDocgen) + " " + ts::Quoted(dir_ + "/doc.txt") + " " +
                            ts::Quoted(Out()) + " " + c.args + " 2>" + ts::Quoted(dir_ + "/err");
    EXPECT_NE(std::system(cmd.c_str()), 0) << c.text;
    const std::string err = ts::ReadFile(dir_ + "/err");
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_EQ(ts::ReadFile(Out()), before) << c.text;
  }
  // Mail addresses and lone at signs are text.
  EXPECT_EQ(Convert("POST@FIRMA.DE, @ 3 UHR, @@\n"), 0) << err_;
}

}  // namespace
