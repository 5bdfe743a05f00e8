#include "toolkit/draw.h"
#include "host/window.h"
