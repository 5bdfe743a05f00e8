#include "zechomat/lexicon/lexicon.h"

bool LexiconLoaded = false;
