// The backends a program built for Linux offers: the registry's rows.
#include "host/start.h"

#include "host/headless/headless.h"
#include "host/run.h"
#include "host/sdl/window.h"
#include "host/terminal/terminal_host.h"

namespace host {

int Start(int argc, char** argv, int (*program)()) {
  using enum Options::Display;
  using enum Options::Clock;
  static constexpr Backend kBackends[] = {
      {kWindow, kReal, MakeWindowMedium, 1},
      // 2: the input script cannot be read.
      {kHeadless, kVirtual, MakeHeadlessMedium, 2},
      {kTerminal, kReal, terminal::MakeTerminalMedium, 1},
  };
  return RunPc(argc, argv, program, kBackends);
}

}  // namespace host
