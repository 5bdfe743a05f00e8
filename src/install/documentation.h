// SPDX-License-Identifier: GPL-2.0-or-later
// Showing and printing the documentation file ZECHOMAT.DOC.
#pragma once

#include <cstdint>

struct DocLine {
  char Text[80];
  uint8_t Length;  // characters read into Text
  DocLine* Prev;
  DocLine* Next;
};

// The module's part of the program's memory: the documentation's lines.
struct DocumentationState {
  DocLine* DocHead = nullptr;
  DocLine* DocTail = nullptr;
  bool OutOfMemory = false;  // the heap had no room for the next line
};
DocumentationState& DocumentationModule();

bool LoadDocumentation();  // true when the file was found
void ReleaseDocumentation();
void AppendDocLine(const char (&text)[80], uint8_t length);
// Writes up to 22 lines from `line` on; leaves `line` on the last one written.
void DrawDocPage(DocLine*& line);
void ShowDocumentation();
void PrintDocumentation();
