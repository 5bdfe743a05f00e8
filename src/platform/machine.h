// SPDX-License-Identifier: GPL-2.0-or-later
// The emulated PC as one object: every device's state, built from the
// configuration. Constructing a Machine is powering the PC on; the newest machine
// is the current one, and the programs' calls (graph::, crt::, dos::, Int33,
// Peek/Poke) act on it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/crt_state.h"
#include "platform/dos_state.h"
#include "platform/graph_state.h"
#include "platform/host.h"
#include "platform/mouse_state.h"
#include "platform/printer_state.h"
#include "platform/semantics_state.h"
#include "platform/vga_state.h"

namespace pc {

// Whether and how the program has ended, and whether a keyboard poll is under way.
struct Power {
  bool ended = false;
  int exitCode = 0;
  bool keyboardPoll = false;
};

// Port accesses no device answers: a program that needs more of the PC
// than it has shows in the trace.
struct UnhandledPorts {
  uint64_t reads = 0, writes = 0;
};

// What a device answers in the port space and the address space. Each device
// registers its own at its power-on reset; the memory map only routes.
struct PortDevice {
  uint16_t first, last;  // ports first..last
  uint8_t (*in)(uint16_t port);
  void (*out)(uint16_t port, uint8_t value);
};
struct MemoryDevice {                // a window not backed by RAM
  uint32_t first, end;               // linear addresses first..end - 1
  uint8_t (*read)(uint32_t offset);  // from first
  void (*write)(uint32_t offset, uint8_t value);
};
struct MemoryWatch {  // RAM whose writes a device must see
  uint32_t first, end;
  void (*written)();
};
// A few of each, in the order registered.
template <class Entry, int kCapacity>
struct Registrations {
  Entry entries[kCapacity];
  int count = 0;
  const Entry* begin() const { return entries; }
  const Entry* end() const { return entries + count; }
};

class Machine {
 public:
  Machine(const Config& config, const Attachments& attachments);
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  const uint64_t serial;  // which power-on of the process built it, from 1
  const Config config;
  std::vector<uint8_t> memory;  // 1 MiB: conventional memory, text memory, BIOS data, ROM
  vga::State vga;
  graph::State graph;
  crt::Console crt;
  mouse::Driver mouse;
  dos::State dos;
  printer::State printer;
  semantics::State semantics;                     // the screen's meaning
  std::function<void(const std::string&)> trace;  // where trace lines go; empty: none
  Power power;
  UnhandledPorts ports;
  Registrations<PortDevice, 8> portDevices;
  Registrations<MemoryDevice, 4> memoryDevices;
  Registrations<MemoryWatch, 4> memoryWatches;
  // The programs' memory (ProgramMemory), one slot per type, owned; given up
  // first at power-off, while every device still works.
  std::vector<detail::ProgramPart*> programMemory;
};

// Conventional memory and ROM (1 MiB) of the current machine, for the
// devices. A0000h..AFFFFh is not backed here: that window belongs to the VGA.
uint8_t* Ram();
void ResetMemory();  // power-on: zeros, and the ROM font at F000h:FA6Eh
// A device's ports and memory, for the current machine (at the device's reset).
void AddPortDevice(const PortDevice& device);
void AddMemoryDevice(const MemoryDevice& device);
void WatchMemory(const MemoryWatch& watch);
// A device had no answer for an IN (`write` false, answered with FFh) or an
// OUT of `value`: counted, and traced.
void UnhandledPort(uint16_t port, bool write, uint8_t value);

namespace detail {
extern Machine* current;
Machine& PowerOnDefault();
}  // namespace detail

// The machine the programs' calls act on. Before any is built, a machine with
// the default configuration is powered on. Inline: every device access goes through it.
inline Machine& CurrentMachine() {
  return detail::current ? *detail::current : detail::PowerOnDefault();
}

}  // namespace pc
