#include <unistd.h>
#include <string>
#include "common/text.h"
