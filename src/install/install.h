// SPDX-License-Identifier: GPL-2.0-or-later
// The installer: title screen, menu, installation, documentation.
#pragma once

int InstallMain();  // the whole program; returns the exit code
