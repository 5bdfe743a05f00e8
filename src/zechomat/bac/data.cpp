// SPDX-License-Identifier: GPL-2.0-or-later
#include "zechomat/bac/data.h"

#include "platform/pc.h"

DataState& DataModule() { return pc::ProgramMemory<DataState>(); }
