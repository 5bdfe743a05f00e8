#include "zechomat/datafiles/datafiles.h"

// Placeholders until the data-file dialogs are built.
void LoadDataFile() {}
void SaveDataFile() {}
