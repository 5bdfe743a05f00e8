// LPT1 as the host provides it: a file, a pipe to a command, or nothing.
#pragma once

#include <cstdint>
#include <string_view>

namespace pc::printer {

void Reset();                        // from the current settings
bool Ready();                        // output status: a printer is there and can take bytes
bool Write(std::string_view bytes);  // false when not ready
// The PC's clock moved on: a pipe job ends after 2 s without output.
void Tick(uint64_t millis);
void Flush();  // ends the current job (program end)

}  // namespace pc::printer
