// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/sdl/window_manager.h"

#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace host {

bool HasWindowManager(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  Display* display = info.info.x11.display;
  // An EWMH window manager names a window of its own on the root window, and
  // the same window names itself.
  Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  auto named = [&](Window on, Window& out) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool ok = XGetWindowProperty(display, on, check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                                 &after, &data) == Success &&
              type == XA_WINDOW && format == 32 && count == 1 && data;
    if (ok) out = *reinterpret_cast<Window*>(data);
    if (data) XFree(data);
    return ok;
  };
  Window wm = 0, self = 0;
  // A window manager that has gone leaves its property behind on the root;
  // asking its window then fails, which must not end the program.
  XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  bool running = named(DefaultRootWindow(display), wm) && named(wm, self) && self == wm;
  XSync(display, False);
  XSetErrorHandler(previous);
  return running;
#else
  (void)window;
  return true;
#endif
}

}  // namespace host
