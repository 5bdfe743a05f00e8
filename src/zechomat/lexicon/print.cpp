// SPDX-License-Identifier: GPL-2.0-or-later
#include <string>

#include "common/services.h"
#include "toolkit/mouse.h"
#include "zechomat/lexicon/lexicon.h"
#include "zechomat/shell/status.h"

void PrintArticle(const LexiconNode* topNode) {
  auto& PrinterFile = ServicesModule().PrinterFile;
  int n = LexiconModule().History[LexiconModule().HistoryLevel];
  const int lines = topNode->line.ArticleLines();
  const LexiconNode* first = topNode;
  // Stops at the head too, should a damaged file name a start before line 1.
  while (n > first->line.ArticleStart() && first->Prev != nullptr) {
    first = first->Prev;
    --n;
  }
  MouseHide();
  if (AskYesNo("DRUCKER BEREIT ?")) {
    if (PrinterReady(PrinterFile)) {
      PrinterFile.WriteLn();
      const LexiconNode* node = first;
      for (int i = 0; i < lines && node != nullptr; ++i, node = node->Next)
        PrinterFile.WriteLn(std::string(7, ' ') + std::string(node->line.Text()));
    } else {
      ShowStatus("FEHLER: DRUCKER NICHT BEREIT");
    }
  }
  MouseSetRange(10, 75, 630, 430);
  MouseShow();
}
