// SPDX-License-Identifier: GPL-2.0-or-later
// The terminal itself: what it can do (asked once at the start), and its
// modes, taken over for the run and given back on every way out: the
// program's end, a signal to stop, a crash, a lost connection.
#pragma once

#include <string>

#include "host/terminal/input.h"
#include "host/terminal/text_screen.h"

namespace host::terminal {

struct Capabilities {
  bool sixel = false;                 // device attributes name sixel graphics (4)
  bool kitty = false;                 // the kitty graphics protocol answered OK
  bool sgrPixels = false;             // mouse reports in pixels (mode 1016) are known
  bool kittyKeyboard = false;         // the kitty keyboard protocol answered
  bool trueColour = false;            // an RGB colour set was read back as RGB
  bool statusReports = false;         // the device status report answered
  int cellWidth = 0, cellHeight = 0;  // pixels of a cell; 0: not said
  bool answered = false;              // the device attributes came
};

// The questions, ending with the device attributes that every terminal
// answers, so that their answer ends the wait.
std::string CapabilityQueries();
// Notes what `reply` tells; sets `answered` at the device attributes.
void NoteReply(const InputEvent& reply, Capabilities& caps);

// The colours from COLORTERM and terminfo's colour count (negative: unknown).
ColourDepth DepthFor(const char* colorterm, int terminfoColours, bool terminfoRgb);
// The same for this process's terminal.
ColourDepth DetectDepth();

// The terminal's size in cells and, where it says, in pixels.
struct Size {
  int cols = 0, rows = 0, xpixels = 0, ypixels = 0;
};
Size CurrentSize(int fd);

// Takes over the terminal on `in`/`out`: raw input (Ctrl-C and Ctrl-Z
// still signal), the alternate screen, no autowrap, the cursor hidden.
// False with a message when they are no terminal.
bool Open(int in, int out, std::string& error);
// The descriptor frames go out on: the terminal opened on its own without
// blocking, where it has a name.
int OutputFd();
// Mouse reporting (buttons and every move, SGR; in pixels when asked), and
// the kitty keyboard's unambiguous keys; each is undone by Restore.
void EnableMouse(bool pixels);
void EnableKittyKeyboard();
void UsedKittyGraphics();  // images to delete on the way out
// The terminal's title while the program runs; the one it had comes back
// with the terminal (its title stack).
void SetTitle(const std::string& title);
// Gives the terminal back as it was before Open; safe in a signal handler,
// and again after. A terminal that takes nothing gets half a second.
void Restore();
// Takes the terminal again after a suspend, when it is in front.
void Resume();
// Writes all of `bytes` (half a second at most for a terminal that takes
// nothing); false when the terminal is gone or stalled.
bool WriteAll(const std::string& bytes);

// Whether key `e` is the terminal's own interrupt, quit or suspend
// character (Ctrl-C, Ctrl-\, Ctrl-Z as the terminal is set), which a
// terminal in the kitty keyboard protocol sends as a key instead of
// signalling: `sig` is the signal the terminal would have sent.
bool TtySignal(const InputEvent& e, int& sig);

}  // namespace host::terminal
