#include "platform/host.h"
#include "platform/dos.h"
