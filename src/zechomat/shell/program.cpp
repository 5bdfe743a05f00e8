#include "zechomat/shell/program.h"

#include "platform/pc.h"

ProgramState& ProgramModule() { return pc::ProgramMemory<ProgramState>(); }
