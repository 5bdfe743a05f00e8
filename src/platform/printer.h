// LPT1 as the host provides it: a file, a pipe to a command, or nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pc::printer {

bool Ready();                        // output status: a printer is there and can take bytes
bool Write(std::string_view bytes);  // false when not ready
// Grows with every Write: a host can tell a program that prints between its
// polls of the keyboard from one that only waits.
uint64_t WriteCount();
// The PC's clock moved on: a pipe job ends after 2 s without output.
void Tick(uint64_t millis);
// The PC's clock time at which Tick next has a job to end, or UINT64_MAX:
// a host that sleeps while the program waits wakes for it.
uint64_t NextTickDue();
void Flush();  // ends the current job (program end)

// A host that shows whole jobs itself (the web page) sets this: the pipe
// kind's jobs, converted to UTF-8, then go to it instead of to a command.
using JobSink = void (*)(const std::string& utf8);
void SetJobSink(JobSink sink);

}  // namespace pc::printer
