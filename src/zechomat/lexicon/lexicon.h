// The mini lexicon.
#pragma once

extern bool LexiconLoaded;

void ShowLexicon();
