#include "zechomat/lexicon/lexicon.h"

// Placeholder until the lexicon viewer is built.
void ShowLexicon() {}
