// SPDX-License-Identifier: GPL-2.0-or-later
// The lexicon file as any bytes, and the viewer driven by a stream of moves,
// pages, links, back, index and print, by keys and by clicks anywhere.
#include "zechomat/lexicon/lexicon.h"

#include "common/services.h"
#include "fuzz/fuzz_pc.h"
#include "toolkit/draw.h"
#include "toolkit/mouse.h"
#include "zechomat/shell/program.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const size_t records = in.ConsumeIntegralInRange<size_t>(0, 64);
  std::string file = in.ConsumeBytesAsString(records * kLexiconRecordSize +
                                             in.ConsumeIntegralInRange<size_t>(0, 72));
  const std::string script = fuzz::Actions(
      in, {"Up", "Down", "PgUp", "PgDn", "Home", "End", "F10", "Ctrl-D", "Enter", "Esc", "J", "N"});
  fuzz::PutFile("ZECHOMAT.LEX", file);
  fuzz::PowerOnInGraphics();
  StartToolkit();
  MouseReset();
  OpenPrinterFile();
  ProgramModule().ProgramDir = "C:\\";
  fuzz::Run(script, ShowLexicon);
  ServicesModule().PrinterFile.Close();
  return 0;
}
