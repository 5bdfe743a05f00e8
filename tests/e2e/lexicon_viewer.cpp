// SPDX-License-Identifier: GPL-2.0-or-later
// The mini lexicon in the whole program: opened from the LEX icon, a link
// followed, a page turned, the article printed to a file, closed by Esc; and
// the whole shipped lexicon in memory with the PC's default heap.
#include <gtest/gtest.h>

#include <string>

#include "support/headless.h"
#include "zechomat/bac_paced.h"

namespace ts = testing_support;

namespace {

int Word(const std::string& b, size_t at) {
  return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
}

TEST(LexiconViewer, ALinkAPageAPrintAndBack) {
  const std::string dir = ts::TempDir("e2e_lexicon");
  const std::string lex = ts::ReadFile(std::string(DISK_DIR) + "/ZECHOMAT.LEX");
  ASSERT_GE(lex.size(), 73u * 20);
  // The first link of the index and the article it leads to.
  int row = 0;
  while (Word(lex, 73 * row + 71) == 0) ++row;
  const int target = Word(lex, 73 * row + 71);
  const int lines = Word(lex, 73 * (target - 1) + 69);

  const std::string script = "click 180 45\nshot " + dir + "/index.png\nclick 100 " +
                             std::to_string(152 + 16 * row) + "\nkey PgDn\nshot " + dir +
                             "/article.png\nkey Ctrl-D\nkey Enter\nkey Esc\nshot " + dir +
                             "/closed.png\nclick 20 40\n";
  const ts::RunResult r = ts::RunHeadless(
      std::string(DISK_DIR) + "/ZECHOMAT.EXE", bac_test::Paced(script),
      {{"RETROPC_LPT1", "file:" + dir + "/lpt1.out"}, {"RETROPC_TRACE", dir + "/trace.jsonl"}});
  EXPECT_EQ(r.status, 0) << r.err;

  // The whole article, from its first line, whatever page was shown.
  std::string expected = "\r\n";
  for (int n = target; n < target + lines; ++n)
    expected += std::string(7, ' ') + lex.substr(73 * (n - 1), 67) + "\r\n";
  EXPECT_EQ(ts::ReadFile(dir + "/lpt1.out"), expected);

  ts::Image index, closed;
  ASSERT_TRUE(ts::ReadPng(dir + "/index.png", index));
  ASSERT_TRUE(ts::ReadPng(dir + "/closed.png", closed));
  EXPECT_EQ(index.At(300, 80), 0x8E8E8Eu);   // the title bar, colour 6
  EXPECT_EQ(index.At(35, 150), 0x000000u);   // the text area
  EXPECT_EQ(closed.At(35, 150), 0x8E8E8Eu);  // wiped to the work area's colour

  bool viewerTitle = false;
  for (const auto& l : ts::ReadJsonLines(dir + "/trace.jsonl"))
    if (l["op"] == "text" && l["text"] == "MINI-LEXIKON") viewerTitle = true;
  EXPECT_TRUE(viewerTitle);
}


// The text of an article's lines as the printer gets them.
std::string Printout(const std::string& lex, int first) {
  std::string out = "\r\n";
  const int lines = Word(lex, 73 * (first - 1) + 69);
  for (int n = first; n < first + lines; ++n)
    out += std::string(7, ' ') + lex.substr(73 * (n - 1), 67) + "\r\n";
  return out;
}

// The loader stops quietly at a full heap, so only the last article shows
// that every line came in: it is reached from the end of the index, paged
// through and printed whole.
TEST(LexiconViewer, TheWholeLexiconFitsTheDefaultHeap) {
  const std::string dir = ts::TempDir("e2e_lexicon_heap");
  const std::string lex = ts::ReadFile(std::string(DISK_DIR) + "/ZECHOMAT.LEX");
  const int count = static_cast<int>(lex.size() / 73);
  const int indexLines = Word(lex, 69);
  ASSERT_GT(indexLines, 16);
  int lastLink = indexLines;  // line number of the index's last link
  while (Word(lex, 73 * (lastLink - 1) + 71) == 0) --lastLink;
  const int target = Word(lex, 73 * (lastLink - 1) + 71);
  ASSERT_EQ(Word(lex, 73 * (count - 1) + 67), target) << "the index's last link leads to the last article";
  // After End the index's top line is its last but 14.
  const int row = lastLink - (indexLines - 14);
  const std::string script = "click 180 45\nkey End\nclick 100 " + std::to_string(152 + 16 * row) +
                             "\nkey PgDn\nkey End\nkey Home\nkey Ctrl-D\nkey Enter\nkey Esc\n"
                             "click 20 40\n";
  const ts::RunResult r = ts::RunHeadless(
      std::string(DISK_DIR) + "/ZECHOMAT.EXE", bac_test::Paced(script),
      {{"RETROPC_LPT1", "file:" + dir + "/lpt1.out"}, {"RETROPC_TRACE", dir + "/trace.jsonl"},
       {"RETROPC_STATE", dir + "/state.json"}, {"RETROPC_HEAP", "450000"}});  // the default
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ts::ReadFile(dir + "/lpt1.out"), Printout(lex, target));
  for (const auto& l : ts::ReadJsonLines(dir + "/trace.jsonl"))
    EXPECT_FALSE(l["op"] == "text" && std::string(l["text"]).find("NICHT GEN") != std::string::npos)
        << l["text"];
}

}  // namespace
