// SPDX-License-Identifier: GPL-2.0-or-later
// The documentation file as any bytes, viewed with the cursor keys and other
// keys, then printed.
#include "install/documentation.h"

#include "common/services.h"
#include "fuzz/fuzz_pc.h"
#include "install/procedure.h"
#include "platform/crt.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const std::string view =
      fuzz::Actions(in, {"Up", "Down", "PgDn", "Home", "Enter", "Esc", "a"}, 40);
  const bool cancel = in.ConsumeBool();
  fuzz::PutFile("ZECHOMAT.DOC", in.ConsumeRemainingBytesAsString());
  host::Settings s = fuzz::Settings();
  s.programHostPath = fuzz::Drive() + "/INSTALL.EXE";
  host::PowerOn(s);
  pc::crt::Init();
  OpenPrinterFile();
  FindSourcePath();
  fuzz::Run(view + "key Esc\n", ShowDocumentation);
  fuzz::Run(cancel ? "keys Esc\n" : "wait 100000\n", PrintDocumentation);
  ServicesModule().PrinterFile.Close();
  return 0;
}
