// SPDX-License-Identifier: GPL-2.0-or-later
// The lexicon compiler: records from the article text, and clear errors for bad text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "support/files.h"
#include "platform/cp437.h"
#include "support/headless.h"

namespace fs = std::filesystem;
namespace ts = testing_support;

namespace {

const std::string kLexgen = std::string(TEST_BIN_DIR) + "/../tools/lexgen";

struct Outcome {
  int status;
  std::string err;
};

class LexgenTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(kLexgen)) << "build the lexgen target first";
    dir_ = ts::TempDir("zechomat_lexgen");
  }
  Outcome Compile(const std::string& text) {
    std::ofstream(dir_ + "/lex.txt") << text;
    const std::string cmd = ts::Quoted(kLexgen) + " " + ts::Quoted(dir_ + "/lex.txt") + " " +
                            ts::Quoted(Out()) + " 2>" + ts::Quoted(dir_ + "/err.txt");
    const int rc = std::system(cmd.c_str());
    return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, ts::ReadFile(dir_ + "/err.txt")};
  }
  std::string Out() const { return dir_ + "/OUT.LEX"; }
  std::string dir_;
};

int Word(const std::string& b, size_t at) {
  return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
}

TEST_F(LexgenTest, WritesPaddedRecordsWithArticlesAndLinks) {
  // The blank lines around an article are kept: the viewer shows them
  // between the article and the next heading.
  Outcome r = Compile(
      "# a comment\n"
      "@article IDX\n"
      "\n"
      " INDEX\n"
      " =====\n"
      "ZUM BIER {BIER}\n"
      "ZUM WEIN {WEIN}\n"
      "\n"
      "@article BIER\n"
      "\n"
      "  BIER  \n"
      "  ----\n"
      "GRÖSSE\n"
      "\n"
      "ZUM WEIN {WEIN}\n"
      "\n\n"
      "@article WEIN\n"
      "\n"
      "WEIN\n"
      "----\n"
      "ZUM BIER {BIER}\n"
      "\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string b = ts::ReadFile(Out());
  struct Expected {
    std::string text;
    int start, lines, link;
  };
  const Expected expected[] = {
      {"", 1, 6, 0},         {" INDEX", 1, 6, 0},   {" =====", 1, 6, 0},
      {"ZUM BIER", 1, 6, 7}, {"ZUM WEIN", 1, 6, 15}, {"", 1, 6, 0},
      {"", 7, 8, 0},         {"  BIER", 7, 8, 0},   {"  ----", 7, 8, 0},
      {std::string("GRÖSSE"_cp.view()), 7, 8, 0},   {"", 7, 8, 0},
      {"ZUM WEIN", 7, 8, 15}, {"", 7, 8, 0},        {"", 7, 8, 0},
      {"", 15, 5, 0},        {"WEIN", 15, 5, 0},    {"----", 15, 5, 0},
      {"ZUM BIER", 15, 5, 7}, {"", 15, 5, 0}};
  const size_t count = std::size(expected);
  ASSERT_EQ(b.size(), count * 73);
  for (size_t i = 0; i < count; ++i) {
    const std::string record = b.substr(73 * i, 73);
    std::string text = expected[i].text;
    text.resize(67, ' ');
    EXPECT_EQ(record.substr(0, 67), text) << i;
    EXPECT_EQ(Word(record, 67), expected[i].start) << i;
    EXPECT_EQ(Word(record, 69), expected[i].lines) << i;
    EXPECT_EQ(Word(record, 71), expected[i].link) << i;
  }
  EXPECT_FALSE(testing_support::TemporaryLeftBeside(Out()));
}

TEST_F(LexgenTest, RejectsBadTextNamingTheLineAndWritesNothing) {
  const std::string idx = "@article IDX\n\nIDX\n===\nZU A {A}\nZU B {B}\n\n";  // lines 1-7
  const std::string a = "@article A\n\nA\n-\nNACH B {B}\n\n";                   // lines 8-13
  const std::string b = "@article B\n\nB\n-\nNACH A {A}\n\n";                   // lines 14-19
  const std::string ok = idx + a + b;
  struct Case {
    std::string text, message;
  } cases[] = {
      {"@article IDX\n\nX\n-\n" + std::string(68, 'X') + "\n\n", "lex.txt:5: line has 68 characters"},
      {ok + "@article C\n\nC\n-\nNACH D {D}\n\n", "lex.txt:24: link to unknown article \"D\""},
      {ok + "@article C\n\nC\n-\nNACH A {A}\n\n", "lex.txt:20: article \"C\" is not linked from the index"},
      {ok + "@article A\n", "lex.txt:20: article \"A\" is defined twice"},
      {"TEXT\n" + ok, "lex.txt:1: text before the first"},
      {ok + "@article\n", "lex.txt:20: expected \"@article KEY\""},
      {"@article IDX\nEURO \xE2\x82\xAC\n", "lex.txt:2: character \"\xE2\x82\xAC\""},
      {"@article IDX\nX {A B}\n", "lex.txt:2: link mark"},
      {ok + "            {A}\n", "lex.txt:20: link mark on a line without text"},
      {ok + "@article LEER\n\n", "lex.txt:20: article \"LEER\" has no lines"},
      {"# nichts\n", "no article"},
      // A blank line, the heading and its underline from the heading's column
      // to its last character begin an article.
      {idx + "@article A\n\nA A\n--\nNACH B {B}\n\n" + b,
       "lex.txt:11: the heading of article \"A\" is not underlined with 3 '-' or '='"},
      {idx + "@article A\n\n A\n-\nNACH B {B}\n\n" + b, "lex.txt:11: the heading of article \"A\""},
      {idx + "@article A\n\nA\nNACH B {B}\n\n" + b, "lex.txt:11: the heading of article \"A\""},
      {idx + "@article A\nA\n-\nNACH B {B}\n\n" + b,
       "lex.txt:9: article \"A\" must begin with a blank line"},
      {idx + "@article A\n\n\nA\n-\nNACH B {B}\n\n" + b,
       "lex.txt:10: article \"A\" must begin with a blank line and its heading"},
      {idx + "@article A\n\nA {B}\n-\nNACH B {B}\n\n" + b,
       "lex.txt:10: the heading of article \"A\" is a link"},
      // An article that ends without a blank line runs into the next heading.
      {idx + "@article A\n\nA\n-\nNACH B {B}\n" + b,
       "lex.txt:12: article \"A\" does not end with a blank line"},
      {idx + a + "@article B\n\nB\n-\nNACH A {A}\n",
       "lex.txt:18: article \"B\" does not end with a blank line"},
      // A link line says where it leads; related articles lead to each other.
      {idx + "@article A\n\nA\n-\nWEITER {B}\n\n" + b,
       "lex.txt:12: the link to \"B\" does not name it: the line lacks its heading \"B\""},
      {idx + a + "@article B\n\nB\n-\nNACH IDX {IDX}\n\n",
       "lex.txt:12: article \"B\" does not link back to \"A\""},
      {idx + "@article A\n\nA\n-\nNACH IDX {IDX}\n\n" + "@article B\n\nB\n-\nNICHTS\n\n",
       "lex.txt:8: article \"A\" links to no related article"},
  };
  for (const Case& c : cases) {
    fs::remove(Out());
    Outcome r = Compile(c.text);
    EXPECT_EQ(r.status, 1) << c.text;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.text << "\n" << r.err;
    EXPECT_NE(r.err.find(dir_ + "/lex.txt:"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(Out())) << c.text;
    EXPECT_FALSE(testing_support::TemporaryLeftBeside(Out())) << c.text;
  }
  EXPECT_EQ(Compile(ok).status, 0);
}

TEST_F(LexgenTest, AFailedRunKeepsTheOldFile) {
  ASSERT_EQ(Compile("@article IDX\n\nALT\n===\n\n").status, 0);
  const std::string before = ts::ReadFile(Out());
  EXPECT_EQ(Compile("@article IDX\n{NIRGENDS}\n").status, 1);
  EXPECT_EQ(ts::ReadFile(Out()), before);
}

// Every article, the index too, keeps the blank lines that begin and end it,
// so the viewer never shows an article running into the next heading.
TEST(LexiconDisk, TheShippedLexiconStartsWithTheIndexLinkingEveryArticle) {
  const std::string b = ts::ReadFile(std::string(DISK_DIR) + "/ZECHOMAT.LEX");
  ASSERT_FALSE(b.empty());
  ASSERT_EQ(b.size() % 73, 0u);
  const size_t lines = b.size() / 73;
  EXPECT_EQ(Word(b, 67), 1);
  const size_t indexLines = Word(b, 69);
  EXPECT_EQ(b.substr(0, 67), std::string(67, ' '));
  EXPECT_EQ(b.substr(73 * (indexLines - 1), 67), std::string(67, ' '));
  std::set<int> linked;
  for (size_t i = 0; i < indexLines; ++i) linked.insert(Word(b, 73 * i + 71));
  for (size_t i = indexLines; i < lines;) {
    const int start = Word(b, 73 * i + 67), count = Word(b, 73 * i + 69);
    EXPECT_EQ(b.substr(73 * i, 67), std::string(67, ' ')) << "article at line " << start;
    EXPECT_EQ(start, static_cast<int>(i) + 1);
    EXPECT_TRUE(linked.count(start)) << "article at line " << start;
    ASSERT_GT(count, 0);
    i += count;
    EXPECT_EQ(b.substr(73 * (i - 1), 67), std::string(67, ' ')) << "article at line " << start;
  }
}

}  // namespace
