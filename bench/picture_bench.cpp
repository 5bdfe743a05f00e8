// SPDX-License-Identifier: GPL-2.0-or-later
// What the window host spends on a picture before it reaches the window:
// taking the PC's screen after a small drawing (one render and a row diff),
// after pointer motion alone, and a text-mode blink.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "host/picture.h"
#include "host/attach.h"
#include "platform/host.h"
#include "platform/memory.h"
#include "platform/mouse.h"
#include "platform/mouse_host.h"
#include "platform/vga.h"

namespace {

void Mouse(uint16_t function) {
  pc::mouse::Regs r;
  r.ax = function;
  pc::mouse::Int33(r);
}

void StartGraphics() {
  host::Settings s;
  s.display = host::Options::Display::kHeadless;
  host::PowerOn(s);
  pc::vga::SetMode(0x12);
  for (int y = 0; y < pc::vga::kHeight; ++y)
    for (int x = 0; x < pc::vga::kWidth; ++x)
      pc::vga::SetPixel(x, y, static_cast<uint8_t>((x / 7 + y / 5) & 0x0F));
  Mouse(0);
  Mouse(1);
}

// A status-field sized change: a few rows of text redrawn.
void BM_TakeAfterSmallDrawing(benchmark::State& state) {
  StartGraphics();
  host::Picture picture;
  picture.Take(true, host::CurrentPointer(), false);
  uint8_t colour = 0;
  for (auto _ : state) {
    colour ^= 0x0F;
    for (int y = 462; y < 472; ++y)
      for (int x = 10; x < 200; ++x) pc::vga::SetPixel(x, y, colour);
    benchmark::DoNotOptimize(picture.Take(true, host::CurrentPointer(), false).size());
  }
}
BENCHMARK(BM_TakeAfterSmallDrawing)->Unit(benchmark::kMicrosecond);

void BM_TakeAfterPointerMotion(benchmark::State& state) {
  StartGraphics();
  host::Picture picture;
  picture.Take(true, host::CurrentPointer(), false);
  int x = 0;
  for (auto _ : state) {
    x = (x + 7) % 600;
    pc::mouse::HostMove(x, 45);
    benchmark::DoNotOptimize(picture.Take(true, host::CurrentPointer(), false).size());
  }
}
BENCHMARK(BM_TakeAfterPointerMotion)->Unit(benchmark::kMicrosecond);

void BM_TakeTextBlink(benchmark::State& state) {
  host::Settings s;
  s.display = host::Options::Display::kHeadless;
  host::PowerOn(s);
  for (int col = 27; col < 51; ++col) {
    pc::Poke(pc::kTextSegment, static_cast<uint16_t>(2 * (9 * 80 + col)), 'M');
    pc::Poke(pc::kTextSegment, static_cast<uint16_t>(2 * (9 * 80 + col) + 1), 0x9F);
  }
  host::Picture picture;
  bool phase = true;
  picture.Take(phase, host::CurrentPointer(), false);
  for (auto _ : state) {
    phase = !phase;
    benchmark::DoNotOptimize(picture.Take(phase, host::CurrentPointer(), false).size());
  }
}
BENCHMARK(BM_TakeTextBlink)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
