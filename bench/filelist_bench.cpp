// SPDX-License-Identifier: GPL-2.0-or-later
// Cost of opening the LOAD dialog's list on a drive that holds 5,000 files:
// ScanDataFiles, the find-first and find-next search the dialog runs, when
// every file is a data file (the list stops at its 200 rows) and when only 100
// of them are.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/attach.h"
#include "platform/host.h"
#include "zechomat/datafiles/datafiles.h"
#include "zechomat/shell/program.h"

namespace {

namespace fs = std::filesystem;

// A drive of `files` files, the first `dataFiles` of them NAME.ZEC, the rest NAME.TXT.
std::string MakeDrive(int files, int dataFiles) {
  fs::path dir = fs::temp_directory_path() /
                 ("filelist_bench_" + std::to_string(files) + "_" + std::to_string(dataFiles));
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (int i = 0; i < files; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%07d.%s", i, i < dataFiles ? "ZEC" : "TXT");
    std::ofstream(dir / name) << "x";
  }
  return dir.string();
}

void BM_ScanDataFiles(benchmark::State& state) {
  int files = static_cast<int>(state.range(0)), dataFiles = static_cast<int>(state.range(1));
  std::string dir = MakeDrive(files, dataFiles);
  host::Settings s;
  s.display = host::Options::Display::kHeadless;
  s.drives[2] = dir;
  host::PowerOn(s);
  ProgramModule().ProgramDir = "C:\\";
  for (auto _ : state) {
    ScanDataFiles();
    benchmark::DoNotOptimize(FileListModule().FileCount);
  }
  state.counters["rows"] = FileListModule().FileCount;
  state.SetItemsProcessed(state.iterations() * files);
  fs::remove_all(dir);
}
BENCHMARK(BM_ScanDataFiles)->Args({5000, 5000})->Args({5000, 100})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
