#include "platform/memory.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/bios.h"
#include "platform/machine.h"
#include "platform/trace.h"
#include "platform/vga.h"

namespace pc {
namespace {

constexpr uint32_t kMemorySize = 1u << 20;
constexpr uint32_t kVgaWindow = 0xA0000;
constexpr uint32_t kVgaWindowEnd = 0xB0000;
constexpr uint32_t kTextMemory = 0xB8000;
constexpr uint32_t kTextMemoryEnd = 0xC0000;
// The BIOS data area bytes that the display shows: mode, cursor positions,
// cursor shape.
constexpr uint32_t kShownBdaStart = 0x400 + kVideoMode;
constexpr uint32_t kShownBdaEnd = 0x400 + kCursorShape + 2;

std::vector<uint8_t>& Memory() { return CurrentMachine().memory; }

// Real mode without the A20 line: addresses wrap at 1 MiB.
uint32_t Linear(uint16_t segment, uint16_t offset) {
  return ((static_cast<uint32_t>(segment) << 4) + offset) & (kMemorySize - 1);
}

bool IsVgaPort(uint16_t port) {
  return (port >= 0x3C0 && port <= 0x3CF) || port == 0x3D4 || port == 0x3D5 || port == 0x3DA ||
         port == 0x3BA;
}

uint8_t ReadLinear(uint32_t a) {
  if (a >= kVgaWindow && a < kVgaWindowEnd) return vga::CpuRead(static_cast<uint16_t>(a));
  return Memory()[a];
}

void WriteLinear(uint32_t a, uint8_t value) {
  if (a >= kVgaWindow && a < kVgaWindowEnd) {
    vga::CpuWrite(static_cast<uint16_t>(a), value);
    return;
  }
  Memory()[a] = value;
  if ((a >= kTextMemory && a < kTextMemoryEnd) || (a >= kShownBdaStart && a < kShownBdaEnd))
    vga::MarkChanged();
}

}  // namespace

uint8_t* Ram() { return Memory().data(); }

void ResetMemory() {
  auto& memory = Memory();
  std::fill(memory.begin(), memory.end(), 0);
  uint32_t font = Linear(kRomFontSegment, kRomFontOffset);
  for (int code = 0; code < 128; ++code)
    std::memcpy(&memory[font + 8 * code], bios::Glyph8x8(static_cast<uint8_t>(code)), 8);
  vga::MarkChanged();
}

uint8_t Peek(uint16_t segment, uint16_t offset) { return ReadLinear(Linear(segment, offset)); }

void Poke(uint16_t segment, uint16_t offset, uint8_t value) {
  WriteLinear(Linear(segment, offset), value);
}

// A word access that crosses the end of the segment wraps inside it, as on a 286 and later.
uint16_t PeekW(uint16_t segment, uint16_t offset) {
  uint8_t low = Peek(segment, offset);
  uint8_t high = Peek(segment, static_cast<uint16_t>(offset + 1));
  return static_cast<uint16_t>(low | (high << 8));
}

void PokeW(uint16_t segment, uint16_t offset, uint16_t value) {
  Poke(segment, offset, static_cast<uint8_t>(value & 0xFF));
  Poke(segment, static_cast<uint16_t>(offset + 1), static_cast<uint8_t>(value >> 8));
}

uint8_t PortIn(uint16_t port) {
  if (IsVgaPort(port)) return vga::PortIn(port);
  UnhandledPort(port, false, 0xFF);
  return 0xFF;
}

void PortOut(uint16_t port, uint8_t value) {
  if (IsVgaPort(port))
    vga::PortOut(port, value);
  else
    UnhandledPort(port, true, value);
}

void UnhandledPort(uint16_t port, bool write, uint8_t value) {
  UnhandledPorts& ports = CurrentMachine().ports;
  ++(write ? ports.writes : ports.reads);
  trace::Port(write, port, value, ports.reads + ports.writes);
}

void PortOutW(uint16_t port, uint16_t value) {
  PortOut(port, static_cast<uint8_t>(value & 0xFF));
  PortOut(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
}

void DisableInterrupts() {}
void EnableInterrupts() {}

}  // namespace pc
