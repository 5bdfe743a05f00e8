// The help bar, the status field, the yes/no dialog and two keyboard and text services.
#pragma once

#include <string_view>

void ShowHelpBar(std::string_view code);  // four code characters, one per slot
void ShowStatus(std::string_view text);
bool AskYesNo(std::string_view question);  // the caller hides the pointer around it
void FlushKeyboard();
void EraseCells(int n);
