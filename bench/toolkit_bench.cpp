// SPDX-License-Identifier: GPL-2.0-or-later
// Costs of the toolkit's heaviest operations: saving and restoring the screen
// under the yes/no dialog, and drawing an icon button.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/graph.h"
#include "host/attach.h"
#include "platform/host.h"
#include "toolkit/draw.h"
#include "toolkit/icons.h"

namespace {

void StartPc(const std::string& driveC = {}) {
  host::Settings s;
  s.display = host::Options::Display::kHeadless;
  if (!driveC.empty()) s.drives[2] = driveC;
  host::PowerOn(s);
  int driver = pc::graph::VGA, mode = pc::graph::VGAHi;
  pc::graph::InitGraph(driver, mode, "");
  StartToolkit();
}

void BM_SaveRestoreYesNoDialog(benchmark::State& state) {
  StartPc();
  for (auto _ : state) {
    SaveUnder(165, 200, 470, 265);
    RestoreUnder(165, 200, 470, 265);
  }
  state.SetBytesProcessed(state.iterations() * 2 * 39 * 66);
}
BENCHMARK(BM_SaveRestoreYesNoDialog);

void BM_DrawIcon(benchmark::State& state) {
  auto dir = std::filesystem::temp_directory_path() / "toolkit_bench";
  std::filesystem::create_directories(dir);
  {
    std::ofstream out(dir / "BENCH.ICN", std::ios::binary);
    for (int n = 0; n < 22; ++n) {
      std::string record(kIconRecordSize, static_cast<char>(n * 0x11 % 256));
      record[0] = 1;
      record[1] = static_cast<char>('A' + n);
      out << record;
    }
  }
  StartPc(dir.string());
  if (!LoadIcons("C:\\BENCH.ICN")) {
    state.SkipWithError("icon file not loaded");
    return;
  }
  // The last name: the search walks the whole list.
  for (auto _ : state) DrawIcon("V", 10, 30, 1);
}
BENCHMARK(BM_DrawIcon);

}  // namespace

BENCHMARK_MAIN();
