#include "install/install.h"
#include "platform/pc.h"

int main(int argc, char** argv) { return pc::RunPc(argc, argv, InstallMain); }
