// SPDX-License-Identifier: GPL-2.0-or-later
// What the screen's meaning costs: building a screen's tree (the main screen,
// the blood-alcohol window with its curve table), dumping it as JSON, and
// what every solid bar pays for looking at the tree, beside drawing alone.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "main_screen_pc.h"
#include "platform/graph.h"
#include "host/attach.h"
#include "platform/host.h"
#include "platform/semantics_state.h"
#include "toolkit/draw.h"
#include "toolkit/icons.h"
#include "zechomat/bac/bac.h"
#include "zechomat/bac/data.h"
#include "zechomat/bac/meaning.h"
#include "zechomat/app/meaning.h"
#include "zechomat/shell/status.h"

namespace g = pc::graph;

namespace {

bool StartPc(benchmark::State& state) {
  if (!bench_support::StartPc(state)) return false;
  ResetData();
  // MUSTER1's evening: a curve with 20 hours above 0.
  DataModule().Data.rows[0] = {100, 6, 182};
  DataModule().Data.rows[1] = {25, 10, 88};
  DataModule().Data.rows[2] = {2, 40, 0};
  DataModule().Data.Consumption(dkBeer, 1) = DataModule().Data.Consumption(dkBeer, 2) = DataModule().Data.Consumption(dkBeer, 4) = 1;
  DataModule().Data.Consumption(dkSpirits, 5) = DataModule().Data.Consumption(dkSpirits, 6) = 1;
  return true;
}

// The tree of the main screen: 13 nodes.
void DescribeMain() {
  DescribeMainScreen();
  DescribeNameField(DataModule().CurrentName);
  pc::semantics::Value({500, 460, 639, 479}, "Datum", "24.12.1995");
  pc::semantics::Status({0, 460, 499, 479}, "");
  pc::semantics::Text({0, 445, 639, 459}, "Tasten",
                      "CTRL-R RECHNER, CTRL-L LADEN, CTRL-S SPEICHERN");
}

// The main screen with the blood-alcohol window over it: 60 nodes and a
// table of 24 rows.
void DescribeBloodAlcohol() {
  DescribeMain();
  DescribeBloodAlcoholFrame();
  DescribeBloodAlcoholButtons();
  DescribeCurve(ComputeLevels());
}

void BM_TreeOfMainScreen(benchmark::State& state) {
  if (!StartPc(state)) return;
  for (auto _ : state) {
    pc::semantics::ModeSet();
    DescribeMain();
  }
}
BENCHMARK(BM_TreeOfMainScreen)->Unit(benchmark::kMicrosecond);

void BM_TreeOfBloodAlcoholWindow(benchmark::State& state) {
  if (!StartPc(state)) return;
  for (auto _ : state) {
    pc::semantics::ModeSet();
    DescribeBloodAlcohol();
  }
}
BENCHMARK(BM_TreeOfBloodAlcoholWindow)->Unit(benchmark::kMicrosecond);

void BM_DumpOfBloodAlcoholWindow(benchmark::State& state) {
  if (!StartPc(state)) return;
  DescribeBloodAlcohol();
  size_t bytes = 0;
  for (auto _ : state) bytes = pc::SemanticsJson().size();
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_DumpOfBloodAlcoholWindow)->Unit(benchmark::kMicrosecond);

// Drawing the curve, the peak and the person's lines, as the window does
// after every dialog (with the description of what it drew).
void BM_PlotBloodAlcohol(benchmark::State& state) {
  if (!StartPc(state)) return;
  DescribeBloodAlcohol();
  for (auto _ : state) PlotBloodAlcohol();
}
BENCHMARK(BM_PlotBloodAlcohol)->Unit(benchmark::kMicrosecond);

// A dot of the peak's digits (a 3 x 3 bar) over the blood-alcohol window's
// tree, and over an empty one: what each bar pays for the tree.
void BM_DotOverTree(benchmark::State& state) {
  if (!StartPc(state)) return;
  if (state.range(0)) DescribeBloodAlcohol();
  g::SetFillStyle(g::SolidFill, 14);
  for (auto _ : state) g::Bar(500, 200, 502, 202);
}
BENCHMARK(BM_DotOverTree)->Arg(0)->Arg(1)->ArgName("tree")->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
