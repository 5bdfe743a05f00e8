// SPDX-License-Identifier: GPL-2.0-or-later
#include "install/documentation.h"

#include <cstring>
#include <new>
#include <string>

#include "common/keys.h"
#include "common/services.h"
#include "install/console.h"
#include "install/menu.h"
#include "install/procedure.h"
#include "platform/crt.h"
#include "platform/dos.h"
#include "platform/memory.h"
#include "platform/pc.h"

namespace crt = pc::crt;
namespace dos = pc::dos;

DocumentationState& DocumentationModule() { return pc::ProgramMemory<DocumentationState>(); }

namespace {

constexpr const char* kDocName = "ZECHOMAT.DOC";
constexpr int kPageRows = 22;
constexpr size_t kPrintPart = 65536;

std::string DocFileName() { return (ProcedureModule().SourcePath + kDocName).substr(0, 79); }

void ShowMissing() {
  ShowMessageLine(std::string("FEHLER: DATEI ") + kDocName + " FEHLT!");
  crt::Delay(1500);
}

void ShowPrinterNotReady() {
  ShowMessageLine("FEHLER: DRUCKER NICHT BEREIT");
  crt::Delay(1500);
}

// Writes a line's characters; a short line ends its row, a full one wraps by itself.
void WriteDocLine(const DocLine& line) {
  crt::Write(std::string_view(line.Text, line.Length));
  if (line.Length < 80) crt::WriteLn();
}

}  // namespace

void ReleaseDocumentation() {
  auto& DocHead = DocumentationModule().DocHead;
  for (DocLine* line = DocHead; line;) {
    DocLine* next = line->Next;
    line->~DocLine();
    dos::FreeMem(line, sizeof(DocLine));
    line = next;
  }
  DocHead = DocumentationModule().DocTail = nullptr;
}

void AppendDocLine(const char (&text)[80], uint8_t length) {
  auto& DocTail = DocumentationModule().DocTail;
  void* block = dos::GetMem(sizeof(DocLine));
  if (!block) {
    DocumentationModule().OutOfMemory = true;
    return;
  }
  auto* line = new (block) DocLine{};
  std::memcpy(line->Text, text, sizeof line->Text);
  line->Length = length;
  line->Prev = DocTail;
  line->Next = nullptr;
  if (DocTail)
    DocTail->Next = line;
  else
    DocumentationModule().DocHead = line;
  DocTail = line;
}

bool LoadDocumentation() {
  ShowMessageLine("BITTE WARTEN: LADE DATEI..");
  std::string name = DocFileName();
  ReleaseDocumentation();
  bool found = FileFound(name, 63);
  if (!found) {
    ShowMissing();
  } else {
    dos::TextFile file;
    DocumentationModule().OutOfMemory = false;
    if (file.OpenRead(name)) {
      std::string text;
      while (!DocumentationModule().OutOfMemory && !file.Eof()) {
        file.ReadLine(text, 80);
        char line[80];
        std::memset(line, ' ', sizeof line);
        size_t length = text.size() < 80 ? text.size() : 80;
        std::memcpy(line, text.data(), length);
        AppendDocLine(line, static_cast<uint8_t>(length));
      }
      file.Close();
    }
    // What fits is shown; the user learns that the rest is missing.
    if (DocumentationModule().OutOfMemory) {
      ShowMessageLine("FEHLER: ZU WENIG SPEICHER");
      crt::Delay(1500);
    }
  }
  DrawMenu();
  return found;
}

void DrawDocPage(DocLine*& line) {
  DocLine* last = nullptr;
  for (int n = 0; n < kPageRows && line; ++n) {
    WriteDocLine(*line);
    last = line;
    line = line->Next;
  }
  line = last;
}

void ShowDocumentation() {
  auto& DocHead = DocumentationModule().DocHead;
  auto& LastKey = MenuModule().LastKey;
  if (!LoadDocumentation()) return;
  crt::Window(1, 1, pc::kTextColumns, pc::kTextRows);
  crt::TextBackground(1);
  crt::TextColor(3);
  crt::GotoXY(1, pc::kTextRows);
  crt::Write(" [PFEIL OBEN] & [PFEIL UNTEN] = SCROLLEN");
  crt::GotoXY(65, pc::kTextRows);
  crt::Write("[ESC] = MENUE");
  crt::Window(1, 2, pc::kTextColumns, pc::kTextRows - 1);
  crt::TextBackground(7);
  crt::TextColor(0);
  crt::ClrScr();
  DocLine* top = DocHead;
  DocLine* bottom = DocHead;
  DrawDocPage(bottom);
  do {
    LastKey = crt::ReadKey();
    if (LastKey != 0) continue;
    LastKey = crt::ReadKey();
    if (LastKey == scUp && top && top->Prev) {
      crt::GotoXY(1, 1);
      crt::InsLine();
      top = top->Prev;
      bottom = bottom->Prev;
      WriteDocLine(*top);
    } else if (LastKey == scDown && bottom && bottom->Next) {
      crt::GotoXY(1, 23);
      bottom = bottom->Next;
      top = top->Next;
      WriteDocLine(*bottom);
    }
  } while (LastKey != kcEscape);
  DrawTitleScreen();
  DrawMenu();
}

void PrintDocumentation() {
  auto& PrinterFile = ServicesModule().PrinterFile;
  auto& LastKey = MenuModule().LastKey;
  ShowMessageLine("BITTE WARTEN: DRUCKE..");
  bool cancelled = false;
  std::string name = DocFileName();
  if (!FileFound(name, 63)) {
    ShowMissing();
  } else if (PrinterReady(PrinterFile)) {
    dos::TextFile file;
    if (file.OpenRead(name)) {
      if (!PrinterFile.WriteLn()) {
        ShowPrinterNotReady();
      } else {
        std::string part;
        bool printed = true;
        while (printed && !file.Eof() && !cancelled) {
          if (crt::KeyPressed()) {
            LastKey = crt::ReadKey();
            if (LastKey == kcEscape) cancelled = true;
          }
          // The line goes out whole, part by part, however long it is.
          printed = PrinterFile.Write("    ");
          for (bool ended = false; printed && !ended;) {
            if (!file.ReadPart(part, kPrintPart, ended)) break;  // the text ended
            printed = PrinterFile.Write(part);
          }
          printed = printed && PrinterFile.WriteLn();
        }
        // A printer that fails in the middle ends the job instead of swallowing the rest.
        if (!printed) ShowPrinterNotReady();
      }
      file.Close();
    }
  } else {
    ShowPrinterNotReady();
  }
  DrawTitleScreen();
  DrawMenu();
}
