// Loading and saving data files, and the dialogs and line editor they use.
#pragma once

#include <cstdint>
#include <string>

void LoadDataFile();
void SaveDataFile();
std::string ChooseDataFile();
std::string AskSaveName();
// Edits a text at the current graphics position; returns it, or CancelMark.
void EditLine(std::string& result, uint8_t maxLen, uint8_t mode, const std::string& initial);
