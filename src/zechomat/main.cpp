// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/start.h"
#include "zechomat/app/startup.h"

int main(int argc, char** argv) { return host::Start(argc, argv, ZechomatMain); }
