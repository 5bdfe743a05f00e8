// SPDX-License-Identifier: GPL-2.0-or-later
#include "zechomat/shell/program.h"

#include "platform/pc.h"

ProgramState& ProgramModule() { return pc::ProgramMemory<ProgramState>(); }
