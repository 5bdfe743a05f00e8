#include <unistd.h>
#include "platform/dos.h"
const char* v = std::getenv("X");
// fork() in a comment is no call
