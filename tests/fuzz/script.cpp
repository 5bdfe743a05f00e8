// SPDX-License-Identifier: GPL-2.0-or-later
// Input scripts as any text: read, or refused with a line number.
#include "fuzz/fuzz_pc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  auto host = MakeTestHost(fuzz::Settings(),
                           std::string_view(reinterpret_cast<const char*>(data), size), error);
  if (!host && error.rfind("input script line ", 0) != 0) std::abort();
  return 0;
}
