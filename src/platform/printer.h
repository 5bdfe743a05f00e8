// SPDX-License-Identifier: GPL-2.0-or-later
// LPT1: the printer port, and the sink at its far end that the host provides
// (a file, a print spooler, a web page).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pc {

// Where LPT1's output goes. A sink takes the raw bytes as they are written,
// or, when it takes jobs, whole jobs (the bytes of one print-out, ended by
// 2 s without output or by the program's end) converted to UTF-8.
class PrintSink {
 public:
  virtual ~PrintSink() = default;
  virtual bool Ready() = 0;  // a printer is there and can take bytes
  virtual bool TakesJobs() const { return false; }
  virtual bool Write(std::string_view /*bytes*/) { return false; }
  virtual void Job(const std::string& /*utf8*/) {}
  // A sink that takes jobs may take each one as it comes instead, so that
  // no print-out is held in memory: JobWrite adds to the job in hand (the
  // first starts it), JobEnd hands it over.
  virtual bool StreamsJobs() const { return false; }
  virtual void JobWrite(std::string_view /*utf8*/) {}
  virtual void JobEnd() {}
  virtual void Tick() {}    // the PC's clock moved on (a spooler reaps its commands)
  virtual void Finish() {}  // the run ends: jobs still under way may finish
};

}  // namespace pc

namespace pc::printer {

bool Ready();                        // output status: a printer is there and can take bytes
bool Write(std::string_view bytes);  // false when not ready
// Grows with every Write: a host can tell a program that prints between its
// polls of the keyboard from one that only waits.
uint64_t WriteCount();
// The PC's clock moved on: a job ends after 2 s without output.
void Tick(uint64_t millis);
// The PC's clock time at which Tick next has a job to end, or UINT64_MAX:
// a host that sleeps while the program waits wakes for it.
uint64_t NextTickDue();
void Flush();  // ends the current job (program end)

}  // namespace pc::printer
