// SPDX-License-Identifier: GPL-2.0-or-later
// DOS's errors: the extended error code of the last failing call (function
// 59h), and failing calls in the trace.
#include "platform/dos_internal.h"
#include "platform/machine.h"
#include "platform/trace.h"

namespace pc::dos {

State& S() { return CurrentMachine().dos; }

bool Fail(uint16_t code) {
  S().error = code;
  return false;
}

int FailInt(uint16_t code) {
  S().error = code;
  return -1;
}

int TraceFail(const char* call, const std::string& dos, uint16_t code) {
  if (code != kNoError) S().error = code;
  trace::Dos(call, dos, false, S().error);
  return -1;
}

bool TraceFailed(const char* call, const std::string& dos, uint16_t code) {
  TraceFail(call, dos, code);
  return false;
}

uint16_t ExtendedError() { return S().error; }
void SetExtendedError(uint16_t code) { S().error = code; }

}  // namespace pc::dos
