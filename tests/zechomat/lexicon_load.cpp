// SPDX-License-Identifier: GPL-2.0-or-later
// LoadLexicon: the file read once into the list, and its refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "platform/dos.h"
#include "platform/graph.h"
#include "zechomat/lexicon_test.h"

namespace fs = std::filesystem;
namespace g = pc::graph;
using lexicon_test::Lexicon;

namespace {

constexpr const char* kNotice = "MINI-LEX WIRD GELADEN...";

class LexiconLoad : public lexicon_test::LexiconTest {
 protected:
  int Count(const std::vector<std::string>& texts, const std::string& text) {
    return static_cast<int>(std::count(texts.begin(), texts.end(), text));
  }
  // DOS calls naming the lexicon file in `trace`.
  static int LexiconCalls(const std::vector<nlohmann::json>& trace) {
    int n = 0;
    for (const auto& l : trace)
      if (l["op"] == "dos" && std::string(l["path"]).find("ZECHOMAT.LEX") != std::string::npos) ++n;
    return n;
  }
};

TEST_F(LexiconLoad, ReadsEveryRecordIntoTheListOnce) {
  WriteLexicon(Lexicon({{4}, {6}}));
  ASSERT_EQ(fs::file_size(dir_ + "/ZECHOMAT.LEX"), 730u);
  const long freeBefore = pc::dos::MemAvail();
  EXPECT_TRUE(LoadLexicon());
  EXPECT_TRUE(LexiconModule().LexiconLoaded);
  EXPECT_EQ(LexiconModule().LexiconCount, 10);
  EXPECT_LT(pc::dos::MemAvail(), freeBefore);  // the nodes come from the PC's heap
  ASSERT_NE(LexiconModule().LexiconHead, nullptr);
  EXPECT_EQ(LexiconModule().LexiconHead->Prev, nullptr);
  int n = 0;
  const LexiconNode* last = nullptr;
  for (const LexiconNode* node = LexiconModule().LexiconHead; node != nullptr; node = node->Next) {
    ++n;
    EXPECT_EQ(node->Prev, last);
    EXPECT_EQ(node->line.Text(),
              lexicon_test::Record("LINE " + std::to_string(n), 0, 0).substr(0, 67));
    EXPECT_EQ(node->line.ArticleStart(), n <= 4 ? 1 : 5);
    EXPECT_EQ(node->line.ArticleLines(), n <= 4 ? 4 : 6);
    last = node;
  }
  EXPECT_EQ(n, 10);
  EXPECT_EQ(LexiconModule().LexiconTail, last);
  std::vector<std::string> texts = Texts();
  EXPECT_EQ(Count(texts, kNotice), 1);

  // Later calls keep what was read, even when the file has gone.
  fs::remove(dir_ + "/ZECHOMAT.LEX");
  EXPECT_TRUE(LoadLexicon());
  EXPECT_EQ(LexiconModule().LexiconCount, 10);
  EXPECT_EQ(LexiconCalls(Trace()), 0);
}

TEST_F(LexiconLoad, TheNoticeIsRemovedAgain) {
  WriteLexicon(Lexicon({{3}}));
  g::SetFillStyle(g::SolidFill, 5);
  g::Bar(160, 190, 480, 270);
  EXPECT_TRUE(LoadLexicon());
  for (int y = 190; y <= 270; y += 5)
    for (int x = 160; x <= 480; x += 5) ASSERT_EQ(g::GetPixel(x, y), 5) << x << "," << y;
}

TEST_F(LexiconLoad, NotEnoughMemoryLooksForNoFile) {
  host::Settings s;
  s.heap = 200000;
  PowerOn(s);
  WriteLexicon(Lexicon({{3}}));
  EXPECT_FALSE(LoadLexicon());
  EXPECT_FALSE(LexiconModule().LexiconLoaded);
  const auto trace = Trace();
  EXPECT_EQ(LexiconCalls(trace), 0);
  const std::vector<std::string> texts = TextsOf(trace);
  EXPECT_GT(Count(texts, "FEHLER: NICHT GENÜGEND SPEICHER"), 0);
  EXPECT_EQ(Count(texts, kNotice), 0);

  s.heap = 200001;
  PowerOn(s);
  WriteLexicon(Lexicon({{3}}));
  EXPECT_TRUE(LoadLexicon());
}

TEST_F(LexiconLoad, AMissingFileIsReportedAtEveryAttempt) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    const uint64_t before = pc::CurrentHost().Millis();
    EXPECT_FALSE(LoadLexicon());
    EXPECT_GE(pc::CurrentHost().Millis() - before, 100u);
    EXPECT_FALSE(LexiconModule().LexiconLoaded);
    const std::vector<std::string> texts = Texts();
    EXPECT_GT(Count(texts, "FEHLER: DATEI FEHLT"), 0) << attempt;
    EXPECT_EQ(Count(texts, kNotice), 0);
  }
  WriteLexicon(Lexicon({{2}}));
  EXPECT_TRUE(LoadLexicon());
  EXPECT_EQ(LexiconModule().LexiconCount, 2);
}

TEST_F(LexiconLoad, EmptyFilesAndTrailingPieces) {
  struct Case {
    std::string bytes;
    bool loaded;
    int count;
  } cases[] = {
      {"", false, 0},
      {std::string(72, 'X'), false, 0},  // less than one record is no line
      {Lexicon({{2}}) + std::string(10, 'X'), true, 2},
  };
  for (const Case& c : cases) {
    ReleaseLexicon();
    WriteLexicon(c.bytes);
    EXPECT_EQ(LoadLexicon(), c.loaded) << c.bytes.size();
    EXPECT_EQ(LexiconModule().LexiconLoaded, c.loaded);
    EXPECT_EQ(LexiconModule().LexiconCount, c.count);
    const std::vector<std::string> texts = Texts();
    EXPECT_EQ(Count(texts, kNotice), 1);  // shown and removed, no message
    EXPECT_EQ(Count(texts, "FEHLER: DATEI FEHLT"), 0);
  }
}

}  // namespace
