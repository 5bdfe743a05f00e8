// SPDX-License-Identifier: GPL-2.0-or-later
// The mini lexicon: its file of 73-byte lines, the list it is kept in, the
// viewer and printing an article.
#pragma once

#include <cstdint>
#include <string_view>

inline constexpr int kLexiconRecordSize = 73;
inline constexpr int kLexiconTextSize = 67;

// One record of ZECHOMAT.LEX: 67 characters, then ArticleStart, ArticleLines
// and LinkTarget as little-endian words.
struct LexiconLine {
  uint8_t bytes[kLexiconRecordSize];

  std::string_view Text() const { return {reinterpret_cast<const char*>(bytes), kLexiconTextSize}; }
  uint16_t ArticleStart() const { return Word(67); }
  uint16_t ArticleLines() const { return Word(69); }
  uint16_t LinkTarget() const { return Word(71); }

 private:
  uint16_t Word(int at) const { return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8); }
};

struct LexiconNode {
  LexiconLine line;
  LexiconNode* Prev;
  LexiconNode* Next;
};

// True when the lexicon is in memory: loaded before, or read now.
bool LoadLexicon();
// Gives the lines back to the heap; the next LoadLexicon reads the file again.
void ReleaseLexicon();

inline constexpr int kHistorySize = 50;

// The module's part of the program's memory: the lexicon list, and the
// viewer's way back (History[HistoryLevel] is the line at the top).
struct LexiconState {
  LexiconNode* LexiconHead = nullptr;
  LexiconNode* LexiconTail = nullptr;
  int LexiconCount = 0;
  bool LexiconLoaded = false;
  uint16_t History[kHistorySize + 1] = {};  // entries 1..50
  int HistoryLevel = 1;
};
LexiconState& LexiconModule();

void ShowLexicon();
void DrawLexiconPage(const LexiconNode* node);
// Prints the article that `topNode`, the viewer's top line, belongs to.
void PrintArticle(const LexiconNode* topNode);
