#include <cstdio>
#include <cstdlib>

#include "platform/keyboard.h"
#include "platform/memory.h"
#include "platform/mouse.h"
#include "platform/pc.h"
#include "platform/printer.h"
#include "platform/trace.h"

namespace pc {
namespace {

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

Settings settings;
QuietHost quietHost;
Host* host = nullptr;
bool ended = false;
bool keyboardPoll = false;
int exitCode = 0;

}  // namespace

void UseSettings(const Settings& s) {
  settings = s;
  ended = false;
  exitCode = 0;
}
const Settings& CurrentSettings() { return settings; }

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
    Mark() { keyboardPoll = true; }
    ~Mark() { keyboardPoll = false; }
  } mark;
  PollInput();
}

bool KeyboardPoll() { return keyboardPoll; }

bool ProgramHasEnded() { return ended; }
int ProgramExitCode() { return exitCode; }

void Halt(int code) {
  ended = true;
  exitCode = code;
  trace::Exit(code);
  printer::Flush();
  CurrentHost().ProgramEnded(code);
  trace::Close();
  std::exit(code);
}

void SwitchOff(int status) {
  printer::Flush();
  trace::Close();
  std::fflush(stdout);
  std::exit(status);
}

}  // namespace pc
