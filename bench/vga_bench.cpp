// SPDX-License-Identifier: GPL-2.0-or-later
// Costs of the VGA's hot paths: turning a mode-12h frame into pixels for the
// host, and the byte-by-byte latch copy that saves and restores a dialog's
// background in spare video memory.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "host/attach.h"
#include "platform/host.h"
#include "platform/memory.h"
#include "platform/vga.h"
#include "toolkit/draw.h"

namespace {

void PowerOnHeadless() {
  host::Settings s;
  s.display = host::Options::Display::kHeadless;
  host::PowerOn(s);
}

void StartGraphics() {
  PowerOnHeadless();
  pc::vga::SetMode(0x12);
  for (int y = 0; y < pc::vga::kHeight; ++y)
    for (int x = 0; x < pc::vga::kWidth; ++x)
      pc::vga::SetPixel(x, y, static_cast<uint8_t>((x / 7 + y / 5) & 0x0F));
}

void BM_RenderGraphicsFrame(benchmark::State& state) {
  StartGraphics();
  pc::vga::Frame frame;
  for (auto _ : state) {
    pc::vga::Render(frame, true);
    benchmark::DoNotOptimize(frame.pixels.data());
  }
  state.SetItemsProcessed(state.iterations() * pc::vga::kWidth * pc::vga::kHeight);
}
BENCHMARK(BM_RenderGraphicsFrame)->Unit(benchmark::kMicrosecond);

void BM_RenderTextFrame(benchmark::State& state) {
  PowerOnHeadless();
  for (uint16_t i = 0; i < 2000; ++i)
    pc::PokeW(pc::kTextSegment, uint16_t(2 * i), uint16_t(0x1F00 | (i & 0xFF)));
  pc::vga::Frame frame;
  for (auto _ : state) {
    pc::vga::Render(frame, true);
    benchmark::DoNotOptimize(frame.pixels.data());
  }
}
BENCHMARK(BM_RenderTextFrame)->Unit(benchmark::kMicrosecond);

void BM_LatchCopy(benchmark::State& state) {
  StartGraphics();
  // A 300 x 250 area from (165, 150): 39 bytes a row, one Peek and one Poke per byte.
  bool save = state.range(0) == 0;
  for (auto _ : state) {
    if (save)
      SaveUnder(165, 150, 464, 399);
    else
      RestoreUnder(165, 150, 464, 399);
  }
  state.SetBytesProcessed(state.iterations() * 39 * 250);
  state.SetLabel(save ? "save" : "restore");
}
BENCHMARK(BM_LatchCopy)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
