// SPDX-License-Identifier: GPL-2.0-or-later
// What a DOS program sees of the PC as a whole: its end and its own memory.
// Everything else a program calls is a device's own header (graph, crt, dos,
// bios, mouse, memory).
#pragma once

namespace pc {

// The program ends (DOS function 4Ch): the trace gets its exit line and the
// run unwinds to the RunProgram under way, which returns `exitCode`.
[[noreturn]] void Halt(int exitCode);

// The program's own memory: the one object of type T (a module's records,
// flags and tables) that the program keeps for its whole run. It is made,
// value-initialised, on first use inside the current machine and goes with
// it, so that every power-on gives the program fresh memory, as on a real PC.
// One object per type: each module keeps its part in a type of its own.
template <class T>
T& ProgramMemory();

namespace detail {
struct ProgramPart {
  virtual ~ProgramPart() = default;
};
template <class T>
struct ProgramPartOf final : ProgramPart {
  T value{};
};
int NewProgramPartIndex();  // one per type, for the whole process
// The current machine's part `index`; nullptr before its first use.
ProgramPart* FindProgramPart(int index);
// The current machine takes `part` as part `index` and deletes it at power-off.
void KeepProgramPart(int index, ProgramPart* part);
}  // namespace detail

template <class T>
T& ProgramMemory() {
  static const int index = detail::NewProgramPartIndex();
  detail::ProgramPart* part = detail::FindProgramPart(index);
  if (part == nullptr) {
    part = new detail::ProgramPartOf<T>();
    detail::KeepProgramPart(index, part);
  }
  return static_cast<detail::ProgramPartOf<T>*>(part)->value;
}

}  // namespace pc
