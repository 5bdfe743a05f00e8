// SPDX-License-Identifier: GPL-2.0-or-later
// The backends a program built for Linux offers: the registry's rows.
#include "host/start.h"

#include <SDL.h>

#include <cstdlib>
#include <string>

#include "host/headless/headless.h"
#include "host/run.h"
#include "host/sdl/window.h"
#include "host/terminal/terminal_host.h"

namespace host {
namespace {

// Without XDG_RUNTIME_DIR (and no WAYLAND_DISPLAY of a full path, no
// WAYLAND_SOCKET) nothing can reach a Wayland display, yet libwayland says so
// on standard error whenever SDL tries it for a window: SDL is offered its
// other video drivers instead, in its own order. An SDL_VIDEODRIVER of the
// user's still wins.
void LeaveOutUnreachableWayland() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((runtime && *runtime) || (wayland && *wayland == '/') || std::getenv("WAYLAND_SOCKET"))
    return;
  std::string others;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    std::string driver = SDL_GetVideoDriver(i);
    if (driver != "wayland") others += (others.empty() ? "" : ",") + driver;
  }
  SDL_SetHint(SDL_HINT_VIDEODRIVER, others.c_str());
}

}  // namespace

int Start(int argc, char** argv, int (*program)()) {
  using enum Options::Display;
  using enum Options::Clock;
  static constexpr Backend kBackends[] = {
      {kWindow, kReal, MakeWindowMedium, 1},
      // 2: the input script cannot be read.
      {kHeadless, kVirtual, MakeHeadlessMedium, 2},
      {kTerminal, kReal, terminal::MakeTerminalMedium, 1},
  };
  LeaveOutUnreachableWayland();
  return RunPc(argc, argv, program, kBackends);
}

}  // namespace host
