// SPDX-License-Identifier: GPL-2.0-or-later
// What the window host needs to know of the desktop around its window.
#pragma once

#include <SDL.h>

namespace host {

// Whether a window manager runs that can make `window` full screen. On a bare
// X server (no window manager) SDL's full screen request is never answered.
// Displays other than X11 always have one.
bool HasWindowManager(SDL_Window* window);

}  // namespace host
