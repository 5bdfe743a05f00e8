// SPDX-License-Identifier: GPL-2.0-or-later
// LPT1's sink and the job in hand, as the machine holds them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/printer.h"

namespace pc::printer {

struct State {
  std::shared_ptr<PrintSink> sink;  // nullptr: no printer
  std::string job;                  // CP437 bytes of the job in hand
  bool streaming = false;           // a job in hand went to a sink that streams jobs
  uint64_t lastOutput = 0;
  uint64_t writes = 0;  // Write calls, for WriteCount
};

// Power-on: LPT1 leads to `sink`.
void Reset(std::shared_ptr<PrintSink> sink);
// The job in hand goes out (the machine is switched off or replaced).
void EndJob();

}  // namespace pc::printer
