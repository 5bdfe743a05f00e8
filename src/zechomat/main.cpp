#include "host/start.h"
#include "zechomat/app/startup.h"

int main(int argc, char** argv) { return host::Start(argc, argv, ZechomatMain); }
