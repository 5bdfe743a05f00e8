// The lexicon compiler: records from the article text, and clear errors for bad text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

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
    const std::string cmd = kLexgen + " " + dir_ + "/lex.txt " + Out() + " 2>" + dir_ + "/err.txt";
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
  Outcome r = Compile(
      "# a comment\n"
      "@article IDX\n"
      "INDEX\n"
      "ZUM BIER {BIER}\n"
      "\n"
      "@article BIER\n"
      "GRÖSSE\n"
      "\n"
      "ZURÜCK {IDX}\n"
      "\n\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string b = ts::ReadFile(Out());
  ASSERT_EQ(b.size(), 5u * 73);
  struct Expected {
    std::string text;
    int start, lines, link;
  };
  const Expected expected[] = {{"INDEX", 1, 2, 0},
                               {"ZUM BIER", 1, 2, 3},
                               {std::string("GRÖSSE"_cp.view()), 3, 3, 0},
                               {"", 3, 3, 0},
                               {std::string("ZURÜCK"_cp.view()), 3, 3, 1}};
  for (size_t i = 0; i < 5; ++i) {
    const std::string record = b.substr(73 * i, 73);
    std::string text = expected[i].text;
    text.resize(67, ' ');
    EXPECT_EQ(record.substr(0, 67), text) << i;
    EXPECT_EQ(Word(record, 67), expected[i].start) << i;
    EXPECT_EQ(Word(record, 69), expected[i].lines) << i;
    EXPECT_EQ(Word(record, 71), expected[i].link) << i;
  }
  EXPECT_FALSE(fs::exists(Out() + ".tmp"));
}

TEST_F(LexgenTest, RejectsBadTextNamingTheLineAndWritesNothing) {
  const std::string ok = "@article IDX\nZUR A {A}\n@article A\nTEXT\n";
  struct Case {
    std::string text, message;
  } cases[] = {
      {"@article IDX\n" + std::string(68, 'X') + "\n", "lex.txt:2: line has 68 characters"},
      {ok + "NACH B {B}\n", "lex.txt:5: link to unknown article \"B\""},
      {ok + "@article B\nX\n", "lex.txt:5: article \"B\" is not linked from the index"},
      {ok + "@article A\n", "lex.txt:5: article \"A\" is defined twice"},
      {"TEXT\n" + ok, "lex.txt:1: text before the first"},
      {ok + "@article\n", "lex.txt:5: expected \"@article KEY\""},
      {"@article IDX\nEURO \xE2\x82\xAC\n", "lex.txt:2: character \"\xE2\x82\xAC\""},
      {"@article IDX\nX {A B}\n", "lex.txt:2: link mark"},
      {ok + "            {A}\n", "lex.txt:5: link mark on a line without text"},
      {ok + "@article LEER\n\n", "lex.txt:5: article \"LEER\" has no lines"},
      {"# nichts\n", "no article"},
  };
  for (const Case& c : cases) {
    fs::remove(Out());
    Outcome r = Compile(c.text);
    EXPECT_EQ(r.status, 1) << c.text;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(Out())) << c.text;
    EXPECT_FALSE(fs::exists(Out() + ".tmp")) << c.text;
  }
}

TEST_F(LexgenTest, AFailedRunKeepsTheOldFile) {
  ASSERT_EQ(Compile("@article IDX\nALT\n").status, 0);
  const std::string before = ts::ReadFile(Out());
  EXPECT_EQ(Compile("@article IDX\n{NIRGENDS}\n").status, 1);
  EXPECT_EQ(ts::ReadFile(Out()), before);
}

TEST(LexiconDisk, TheShippedLexiconStartsWithTheIndexLinkingEveryArticle) {
  const std::string b = ts::ReadFile(std::string(DISK_DIR) + "/ZECHOMAT.LEX");
  ASSERT_FALSE(b.empty());
  ASSERT_EQ(b.size() % 73, 0u);
  const size_t lines = b.size() / 73;
  EXPECT_EQ(Word(b, 67), 1);
  const size_t indexLines = Word(b, 69);
  std::set<int> linked;
  for (size_t i = 0; i < indexLines; ++i) linked.insert(Word(b, 73 * i + 71));
  for (size_t i = indexLines; i < lines;) {
    const int start = Word(b, 73 * i + 67), count = Word(b, 73 * i + 69);
    EXPECT_EQ(start, static_cast<int>(i) + 1);
    EXPECT_TRUE(linked.count(start)) << "article at line " << start;
    ASSERT_GT(count, 0);
    i += count;
  }
}

}  // namespace
