// SPDX-License-Identifier: GPL-2.0-or-later
// Presses and releases keys on an X server exactly as named, through the
// XTEST extension: "down:Control_L down:Control_R up:Control_R down:s ...".
// Unlike xdotool it never lets go of a modifier held down by itself.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "xkeys: cannot open the display\n");
    return 1;
  }
  for (int i = 1; i < argc; ++i) {
    std::string step = argv[i];
    size_t colon = step.find(':');
    bool down = step.compare(0, colon, "down") == 0;
    if (colon == std::string::npos || (!down && step.compare(0, colon, "up") != 0)) {
      std::fprintf(stderr, "xkeys: %s is not down:KEY or up:KEY\n", argv[i]);
      return 2;
    }
    KeySym sym = XStringToKeysym(step.c_str() + colon + 1);
    KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display, sym);
    if (code == 0) {
      std::fprintf(stderr, "xkeys: no key %s\n", step.c_str() + colon + 1);
      return 2;
    }
    XTestFakeKeyEvent(display, code, down ? True : False, CurrentTime);
    XSync(display, False);
  }
  XCloseDisplay(display);
  return 0;
}
