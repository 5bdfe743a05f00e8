// SPDX-License-Identifier: GPL-2.0-or-later
// LPT1: bytes go to the host's sink as they come, or are collected into jobs
// for a sink that takes whole print-outs.
#include "platform/printer.h"

#include <string>

#include "platform/cp437.h"
#include "platform/host.h"
#include "platform/machine.h"
#include "platform/printer_state.h"

namespace pc::printer {
namespace {

constexpr uint64_t kJobPauseMs = 2000;

State& S() { return CurrentMachine().printer; }

// Control characters drive the printer (CR, LF, FF, TAB, ESC sequences) and
// pass unchanged; everything else becomes the character CP437 shows.
std::string JobText(std::string_view cp437) {
  std::string out;
  for (unsigned char c : cp437) {
    if (c < 0x20 || c == 0x7F)
      out.push_back(static_cast<char>(c));
    else
      out += Utf8FromCp437Char(c);
  }
  return out;
}

}  // namespace

void EndJob() {
  State& s = S();
  if (s.streaming && s.sink) s.sink->JobEnd();
  s.streaming = false;
  if (s.job.empty() || !s.sink) return;
  std::string text = JobText(s.job);
  s.job.clear();
  s.sink->Job(text);
}

void Reset(std::shared_ptr<PrintSink> sink) {
  State& s = S();
  EndJob();
  s.sink = std::move(sink);
  s.job.clear();
  s.streaming = false;
  s.lastOutput = 0;
}

bool Ready() { return S().sink && S().sink->Ready(); }

uint64_t WriteCount() { return S().writes; }

bool Write(std::string_view bytes) {
  State& s = S();
  ++s.writes;
  if (!s.sink) return false;
  if (!s.sink->TakesJobs()) return s.sink->Write(bytes);
  if (s.sink->StreamsJobs()) {
    s.sink->JobWrite(JobText(bytes));
    s.streaming = true;
  } else {
    s.job.append(bytes);
  }
  s.lastOutput = CurrentHost().Millis();
  return true;
}

void Tick(uint64_t millis) {
  State& s = S();
  if ((!s.job.empty() || s.streaming) && millis >= s.lastOutput + kJobPauseMs) EndJob();
  if (s.sink) s.sink->Tick();
}

uint64_t NextTickDue() {
  const State& s = S();
  return s.job.empty() && !s.streaming ? UINT64_MAX : s.lastOutput + kJobPauseMs;
}

void Flush() {
  EndJob();
  if (S().sink) S().sink->Finish();
}

}  // namespace pc::printer
