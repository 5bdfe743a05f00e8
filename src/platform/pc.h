// What a DOS program sees of the PC as a whole: its start-up, which runs
// the program on a machine built from the host's settings, and its end.
// Everything else a program calls is a device's own header (graph, crt, dos,
// bios, mouse, memory).
#pragma once

namespace pc {

// Starts the PC from the environment's settings with the host they name and
// runs `program` on it. Implemented by the host layer. Returns the process's
// exit status (1 when a setting is bad or the host cannot start).
int RunPc(int argc, char** argv, int (*program)());

// The program ends (DOS function 4Ch): the trace gets its exit line and the
// run unwinds to the RunProgram under way, which returns `exitCode`.
[[noreturn]] void Halt(int exitCode);

}  // namespace pc
