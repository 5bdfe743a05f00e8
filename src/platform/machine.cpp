// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/machine.h"

#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/memory.h"
#include "platform/mouse_host.h"
#include "platform/printer.h"
#include "platform/trace.h"
#include "platform/vga.h"

namespace pc {
namespace {

constexpr uint32_t kMemorySize = 1u << 20;

// With no host set (tests of single devices): a virtual clock, no input.
class QuietHost : public Host {
 public:
  void Poll(bool) override { ++millis_; }
  void Delay(uint32_t ms) override { millis_ += ms; }
  uint64_t Millis() override { return millis_; }
  void ProgramEnded(int) override {}

 private:
  uint64_t millis_ = 0;
};

// The machine PowerOn built. Never freed at exit: a machine goes only when
// the next one is powered on, after the host has finished the run.
Machine* powered = nullptr;
uint64_t powerOns = 0;
int programPartTypes = 0;
QuietHost quietHost;
Host* host = nullptr;

}  // namespace

namespace detail {
Machine* current = nullptr;

Machine& PowerOnDefault() {
  PowerOn(Config{}, Attachments{});
  return *current;
}
}  // namespace detail

using detail::current;

Machine::Machine(const Config& s, const Attachments& attachments)
    : serial(++powerOns), config(s), memory(kMemorySize, 0) {
  // The devices' power-on resets act on the current machine: this one. A
  // reset that fails leaves no machine current.
  current = this;
  try {
    ResetMemory();
    vga::Reset();
    keyboard::Reset();
    mouse::Reset(config.mouse);
    dos::Reset(config, attachments);
    printer::Reset(attachments.printer);
    trace::Attach(attachments.trace);
    semantics.announce = attachments.announcements;
  } catch (...) {
    current = nullptr;
    throw;
  }
}

Machine::~Machine() {
  Machine* previous = current;
  current = this;
  // The program's memory goes first: its open files close on this machine.
  std::vector<detail::ProgramPart*> parts;
  parts.swap(programMemory);
  for (detail::ProgramPart* part : parts) delete part;
  printer::EndJob();
  dos::CloseAll();
  trace::Close();
  semantics.announce = nullptr;
  current = previous == this ? nullptr : previous;
  if (powered == this) powered = nullptr;
}

void PowerOn(const Config& config, const Attachments& attachments) {
  // The old machine is off before the new one is on; when the new one cannot
  // be built there is none, and the next use powers on a default one. The
  // configuration may be the old machine's own (CurrentConfig()).
  const Config kept = config;
  delete powered;
  powered = new Machine(kept, attachments);
}

const Config& CurrentConfig() { return CurrentMachine().config; }

uint64_t dos::MachineOn() { return current ? current->serial : 0; }

namespace detail {
int NewProgramPartIndex() { return programPartTypes++; }

ProgramPart* FindProgramPart(int index) {
  const auto& slots = CurrentMachine().programMemory;
  return static_cast<std::size_t>(index) < slots.size() ? slots[index] : nullptr;
}

void KeepProgramPart(int index, ProgramPart* part) {
  auto& slots = CurrentMachine().programMemory;
  if (static_cast<std::size_t>(index) >= slots.size()) slots.resize(index + 1, nullptr);
  slots[index] = part;
}
}  // namespace detail


void SetHost(Host* h) { host = h; }
Host& CurrentHost() { return host ? *host : quietHost; }

void PollInput() {
  bool waiting = keyboard::BufferEmpty() && !mouse::ReleasesUnread();
  CurrentHost().Poll(waiting);
  uint64_t millis = CurrentHost().Millis();
  // The BIOS timer count at 0040h:006Ch runs at 1193180 / 65536 ticks a second.
  uint64_t ticks = millis * 1193180 / 65536 / 1000 % 0x1800B0;
  PokeW(kBiosDataSegment, kTimerTicks, static_cast<uint16_t>(ticks));
  PokeW(kBiosDataSegment, kTimerTicks + 2, static_cast<uint16_t>(ticks >> 16));
  printer::Tick(millis);
}

void PollKeyboardInput() {
  struct Mark {
    Mark() { CurrentMachine().power.keyboardPoll = true; }
    ~Mark() { CurrentMachine().power.keyboardPoll = false; }
  } mark;
  PollInput();
}

bool KeyboardPoll() { return CurrentMachine().power.keyboardPoll; }

bool ProgramHasEnded() { return CurrentMachine().power.ended; }
int ProgramExitCode() { return CurrentMachine().power.exitCode; }

void Halt(int code) {
  Power& power = CurrentMachine().power;
  power.ended = true;
  power.exitCode = code;
  trace::Exit(code);
  throw RunEnded{code, true};
}

void SwitchOff(int status) { throw RunEnded{status, false}; }

RunEnded RunProgram(int (*program)()) {
  RunEnded ended;
  try {
    Halt(program());
  } catch (const RunEnded& end) {
    ended = end;
  }
  // As DOS at a program's end: what it left open is closed, and so complete.
  dos::CloseAllAtEnd();
  return ended;
}

}  // namespace pc
