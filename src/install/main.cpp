// SPDX-License-Identifier: GPL-2.0-or-later
#include "install/install.h"
#include "host/start.h"

int main(int argc, char** argv) { return host::Start(argc, argv, InstallMain); }
