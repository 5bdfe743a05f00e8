#include "platform/pc.h"
#include "zechomat/shell/startup.h"

int main(int argc, char** argv) { return pc::RunPc(argc, argv, ZechomatMain); }
