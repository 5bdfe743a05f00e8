#include "toolkit/draw.h"
#include "platform/mouse_host.h"
const char* home = getenv("HOME");
