#include "platform/vga.h"
#include "host/headless.h"
