// SPDX-License-Identifier: GPL-2.0-or-later
// The icon file as any bytes: loading it, then drawing icons by names and at
// places the input gives, inside and beyond the screen.
#include "toolkit/icons.h"

#include "fuzz/fuzz_pc.h"
#include "toolkit/draw.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const auto draws = in.ConsumeIntegralInRange<int>(0, 8);
  std::vector<std::pair<std::string, std::pair<int, int>>> icons;
  for (int i = 0; i < draws; ++i) {
    std::string name = in.ConsumeRandomLengthString(10);
    int x = in.ConsumeIntegralInRange<int>(-40, 660), y = in.ConsumeIntegralInRange<int>(-40, 500);
    icons.push_back({name, {x, y}});
  }
  fuzz::PutFile("ZECHOMAT.ICN", in.ConsumeRemainingBytesAsString());
  fuzz::PowerOnInGraphics();
  StartToolkit();
  if (LoadIcons("C:\\ZECHOMAT.ICN"))
    for (const auto& [name, at] : icons) DrawIcon(name, at.first, at.second, at.first & 1);
  return 0;
}
