// Costs of the VGA's hot paths: turning a mode-12h frame into pixels for the
// host, and the byte-by-byte latch copy that saves and restores a dialog's
// background in spare video memory.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "platform/memory.h"
#include "platform/pc.h"
#include "platform/vga.h"

namespace {

void StartGraphics() {
  pc::Settings s;
  s.display = pc::Settings::Display::kHeadless;
  pc::PowerOn(s);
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
  pc::Settings s;
  s.display = pc::Settings::Display::kHeadless;
  pc::PowerOn(s);
  for (uint16_t i = 0; i < 2000; ++i)
    pc::PokeW(pc::kTextSegment, uint16_t(2 * i), uint16_t(0x1F00 | (i & 0xFF)));
  pc::vga::Frame frame;
  for (auto _ : state) {
    pc::vga::Render(frame, true);
    benchmark::DoNotOptimize(frame.pixels.data());
  }
}
BENCHMARK(BM_RenderTextFrame)->Unit(benchmark::kMicrosecond);

// A 300 x 250 area from (165, 150): 39 bytes a row (byte columns 20 to 58), to the store past
// A000h:9858h and back, one Peek and one Poke per byte in write mode 1.
enum class Way { kToStore, kToScreen };
void LatchCopy(Way way) {
  const int x1 = 165, y1 = 150, x2 = 464, y2 = 399;
  const uint16_t w = x2 / 8 - x1 / 8 + 1;
  const uint16_t size = static_cast<uint16_t>(w * (y2 - y1 + 1));
  uint16_t store = static_cast<uint16_t>(0x9858 + size);
  uint16_t screen = static_cast<uint16_t>(y1 * 80 + x1 / 8);
  pc::PortOutW(0x3CE, 0x0105);
  for (int y = y1; y <= y2; ++y) {
    for (uint16_t b = 0; b < w; ++b) {
      uint16_t from = static_cast<uint16_t>((way == Way::kToStore ? screen : store) + b);
      uint16_t to = static_cast<uint16_t>((way == Way::kToStore ? store : screen) + b);
      pc::Poke(pc::kVideoSegment, to, pc::Peek(pc::kVideoSegment, from));
    }
    store = static_cast<uint16_t>(store + w);
    screen = static_cast<uint16_t>(screen + 80);
  }
  pc::PortOut(0x3CF, 0);
}

void BM_LatchCopy(benchmark::State& state) {
  StartGraphics();
  Way way = state.range(0) == 0 ? Way::kToStore : Way::kToScreen;
  for (auto _ : state) LatchCopy(way);
  state.SetBytesProcessed(state.iterations() * 39 * 250);
  state.SetLabel(way == Way::kToStore ? "save" : "restore");
}
BENCHMARK(BM_LatchCopy)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
