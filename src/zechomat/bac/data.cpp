#include "zechomat/bac/data.h"

DataRecord Data;
std::string CurrentName = "NONAME";
