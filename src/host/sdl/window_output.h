// SPDX-License-Identifier: GPL-2.0-or-later
// How the window host puts a picture into its window: through SDL's window
// surface, drawn and scaled by us and sent to the display rectangle by
// rectangle, or through an SDL renderer where a graphics processor scales.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "host/picture.h"
#include "platform/vga.h"

namespace host {

// Where a picture of `frameW` x `frameH` shows in a drawable of `w` x `h`: the
// largest whole multiple of 640 x 480 that fits, centred (text mode's 720 x 400
// stretched to it); a drawable smaller than one picture gets the largest 4:3 area.
SDL_Rect PicturePlace(int w, int h);

class WindowOutput {
 public:
  virtual ~WindowOutput() = default;
  // Shows the parts `rects` of `picture`; with `all`, all of the window
  // (the picture and the black around it).
  virtual bool Show(const pc::vga::Frame& picture, const std::vector<Rect>& rects, bool all) = 0;
  // The window's size in drawable pixels.
  virtual void DrawableSize(int& w, int& h) = 0;
  // The name of the path taken, for the bench's figures.
  virtual const char* Name() const = 0;
};

// Picks the drawing path for this machine: a renderer when the user names one
// in SDL_RENDER_DRIVER or SDL's OpenGL runs on a graphics processor, else the
// window surface. nullptr with a message in `error` when neither works.
std::unique_ptr<WindowOutput> MakeWindowOutput(SDL_Window* window, std::string& error);

}  // namespace host
