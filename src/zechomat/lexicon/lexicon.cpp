// SPDX-License-Identifier: GPL-2.0-or-later
#include "zechomat/lexicon/lexicon.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "common/services.h"
#include "platform/cp437.h"
#include "platform/crt.h"
#include "platform/dos.h"
#include "platform/graph.h"
#include "platform/pc.h"
#include "toolkit/draw.h"
#include "toolkit/mouse.h"
#include "zechomat/shell/program.h"
#include "zechomat/shell/status.h"

namespace g = pc::graph;

LexiconState& LexiconModule() { return pc::ProgramMemory<LexiconState>(); }

namespace {

// Nodes come from the PC's heap; the program never gives them back.
bool AppendLine(const LexiconLine& line) {
  auto& LexiconTail = LexiconModule().LexiconTail;
  auto& LexiconHead = LexiconModule().LexiconHead;
  auto* node = static_cast<LexiconNode*>(pc::dos::GetMem(sizeof(LexiconNode)));
  if (node == nullptr) return false;
  std::memcpy(&node->line, &line, sizeof line);
  node->Prev = LexiconTail;
  node->Next = nullptr;
  if (LexiconHead == nullptr)
    LexiconHead = node;
  else
    LexiconTail->Next = node;
  LexiconTail = node;
  return true;
}

void ShowLoadingNotice() {
  SaveUnder(165, 200, 470, 265);
  g::SetFillStyle(g::SolidFill, 0);
  g::Bar(165, 205, 170, 265);
  g::Bar(165, 260, 465, 265);
  DrawWindow(7, 6, 170, 200, 470, 260, "HINWEIS");
  DrawPanel(1, 7, 0, 180, 230, 460, 245, "MINI-LEX WIRD GELADEN...");
}

}  // namespace

void ReleaseLexicon() {
  auto& LexiconHead = LexiconModule().LexiconHead;
  while (LexiconHead != nullptr) {
    LexiconNode* next = LexiconHead->Next;
    pc::dos::FreeMem(LexiconHead, sizeof(LexiconNode));
    LexiconHead = next;
  }
  LexiconModule().LexiconTail = nullptr;
  LexiconModule().LexiconCount = 0;
  LexiconModule().LexiconLoaded = false;
}

bool LoadLexicon() {
  auto& LexiconLoaded = LexiconModule().LexiconLoaded;
  auto& LexiconCount = LexiconModule().LexiconCount;
  MouseHide();
  bool result = false;
  if (LexiconLoaded) {
    result = true;
  } else if (pc::dos::MemAvail() <= 200000) {
    ShowStatus("FEHLER: NICHT GENÜGEND SPEICHER"_cp.view());
  } else {
    const std::string path = (ProgramModule().ProgramDir + "ZECHOMAT.LEX").substr(0, 79);
    LexiconModule().LexiconHead = nullptr;
    LexiconModule().LexiconTail = nullptr;
    LexiconCount = 0;
    pc::dos::RecordFile file;
    if (!FileFound(path, 0x3F)) {
      ShowStatus("FEHLER: DATEI FEHLT");
      pc::crt::Delay(100);
    } else if (file.Reset(path, kLexiconRecordSize)) {
      ShowLoadingNotice();
      // A trailing piece shorter than a record is no line and is left out;
      // so are lines the heap has no room for.
      LexiconLine line;
      while (!file.Eof() && file.ReadRecord(line.bytes) && AppendLine(line)) {
        result = true;
        LexiconLoaded = true;
        ++LexiconCount;
      }
      file.Close();
      RestoreUnder(165, 200, 470, 265);
    }
  }
  MouseShow();
  return result;
}
