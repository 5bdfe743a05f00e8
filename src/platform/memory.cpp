// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/memory.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "platform/bios.h"
#include "platform/machine.h"
#include "platform/trace.h"

namespace pc {
namespace {

constexpr uint32_t kMemorySize = 1u << 20;

std::vector<uint8_t>& Memory() { return CurrentMachine().memory; }

// Real mode without the A20 line: addresses wrap at 1 MiB.
uint32_t Linear(uint16_t segment, uint16_t offset) {
  return ((static_cast<uint32_t>(segment) << 4) + offset) & (kMemorySize - 1);
}

template <class Range>
bool Within(const Range& r, uint32_t a) {
  return a >= r.first && a < r.end;
}

uint8_t ReadLinear(uint32_t a) {
  Machine& m = CurrentMachine();
  for (const MemoryDevice& d : m.memoryDevices)
    if (Within(d, a)) return d.read(a - d.first);
  return m.memory[a];
}

void WriteLinear(uint32_t a, uint8_t value) {
  Machine& m = CurrentMachine();
  for (const MemoryDevice& d : m.memoryDevices) {
    if (Within(d, a)) {
      d.write(a - d.first, value);
      return;
    }
  }
  m.memory[a] = value;
  for (const MemoryWatch& w : m.memoryWatches)
    if (Within(w, a)) w.written();
}

const PortDevice* PortDeviceOf(uint16_t port) {
  for (const PortDevice& d : CurrentMachine().portDevices)
    if (port >= d.first && port <= d.last) return &d;
  return nullptr;
}

}  // namespace

uint8_t* Ram() { return Memory().data(); }

void ResetMemory() {
  auto& memory = Memory();
  std::fill(memory.begin(), memory.end(), 0);
  uint32_t font = Linear(kRomFontSegment, kRomFontOffset);
  for (int code = 0; code < 128; ++code)
    std::memcpy(&memory[font + 8 * code], bios::Glyph8x8(static_cast<uint8_t>(code)), 8);
  for (const MemoryWatch& w : CurrentMachine().memoryWatches) w.written();
}

// More than a machine has room for is a device's own fault, found at power-on.
template <class Entry, int kCapacity>
void Register(Registrations<Entry, kCapacity>& list, const Entry& entry) {
  if (list.count == kCapacity) throw std::logic_error("too many device registrations");
  list.entries[list.count++] = entry;
}

void AddPortDevice(const PortDevice& device) { Register(CurrentMachine().portDevices, device); }
void AddMemoryDevice(const MemoryDevice& device) {
  Register(CurrentMachine().memoryDevices, device);
}
void WatchMemory(const MemoryWatch& watch) { Register(CurrentMachine().memoryWatches, watch); }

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
  if (const PortDevice* d = PortDeviceOf(port)) return d->in(port);
  UnhandledPort(port, false, 0xFF);
  return 0xFF;
}

void PortOut(uint16_t port, uint8_t value) {
  if (const PortDevice* d = PortDeviceOf(port))
    d->out(port, value);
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
