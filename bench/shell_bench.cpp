// SPDX-License-Identifier: GPL-2.0-or-later
// Cost of building ZECHOMAT's main screen: DrawMainScreen alone, and with the
// date, status, name and help-bar fields that the start-up draws after it.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "main_screen_pc.h"
#include "platform/graph.h"
#include "host/attach.h"
#include "platform/host.h"
#include "toolkit/draw.h"
#include "toolkit/icons.h"
#include "zechomat/app/startup.h"
#include "zechomat/shell/status.h"

namespace {

using bench_support::StartPc;

void BM_DrawMainScreen(benchmark::State& state) {
  if (!StartPc(state)) return;
  for (auto _ : state) DrawMainScreen();
}
BENCHMARK(BM_DrawMainScreen)->Unit(benchmark::kMicrosecond);

void BM_MainScreenWithFields(benchmark::State& state) {
  if (!StartPc(state)) return;
  for (auto _ : state) {
    DrawMainScreen();
    ShowDate();
    ShowStatus("");
    DrawPanel(0, 0, 8, 508, 0, 639, 20, "NONAME");
    ShowHelpBar("R LS");
  }
}
BENCHMARK(BM_MainScreenWithFields)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
