// SPDX-License-Identifier: GPL-2.0-or-later
// A program's start on the PC, for its main(): the build links the backends
// it offers (the native ones, or the web page).
#pragma once

namespace host {

// Runs `program` on the PC with the backend the settings choose; returns the
// process's exit status.
int Start(int argc, char** argv, int (*program)());

}  // namespace host
