#include "install/install.h"

// Placeholder until the installer is built.
int InstallMain() { return 0; }
