// SPDX-License-Identifier: GPL-2.0-or-later
// The Data record as any bytes (what a damaged data file loads), its
// computation, and the blood-alcohol window with its curve and its three
// dialogs driven by keys and by clicks, holds and right clicks anywhere.
#include "zechomat/bac/data.h"

#include <cstring>

#include "fuzz/fuzz_pc.h"
#include "toolkit/draw.h"
#include "toolkit/mouse.h"
#include "zechomat/bac/bac.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  std::string record = in.ConsumeBytesAsString(kDataRecordSize);
  record.resize(kDataRecordSize);
  const std::string script =
      fuzz::Actions(in, {"Enter", "Esc", "Up", "Down", "PgUp", "PgDn", "Home", "End", "J", "N",
                         "Ctrl-E", "1", "9", "Backspace", "Left", "Right"});
  fuzz::PowerOnInGraphics();
  StartToolkit();
  MouseReset();
  std::memcpy(DataModule().Data.Bytes(), record.data(), kDataRecordSize);
  ComputeLevels();
  fuzz::Run(script, RunBloodAlcoholWindow);
  return 0;
}
