#include "zechomat/bac/data.h"

DataRecord Data;
std::string CurrentName = "NONAME";

void ResetDataModule() {
  Data = DataRecord{};
  CurrentName = "NONAME";
}
