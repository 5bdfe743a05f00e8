// SPDX-License-Identifier: GPL-2.0-or-later
// What the screen benchmarks start from: a headless PC with the
// distribution's icons on C: and VGA graphics on.
#pragma once

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "host/attach.h"
#include "toolkit/draw.h"
#include "toolkit/icons.h"
#include "zechomat/app/startup.h"

namespace bench_support {

// The distribution beside the benchmark programs: build/disk holds ZECHOMAT.ICN.
inline std::string DiskDir() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : (exe.parent_path().parent_path() / "disk").string();
}

// False, with the benchmark skipped and why, when the PC cannot be started.
inline bool StartPc(benchmark::State& state) {
  host::Settings s;
  s.display = host::Options::Display::kHeadless;
  s.drives[2] = DiskDir();
  host::PowerOn(s);
  StartToolkit();
  if (!LoadIcons("C:\\ZECHOMAT.ICN")) {
    state.SkipWithError("ZECHOMAT.ICN not found beside the benchmarks (build disk_icons)");
    return false;
  }
  if (!InitGraphics()) {
    state.SkipWithError("no graphics");
    return false;
  }
  return true;
}

}  // namespace bench_support
