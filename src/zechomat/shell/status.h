// SPDX-License-Identifier: GPL-2.0-or-later
// The standing fields of the screen (help bar, status field, date, the file
// name in the title strip), the yes/no dialog and two keyboard and text services.
#pragma once

#include <string_view>

void ShowHelpBar(std::string_view code);  // four code characters, one per slot
void ShowStatus(std::string_view text);
// The date field at the bottom right: "DATUM " and today's date.
void ShowDate();
// The name field at the right of the title strip, showing `name` (CurrentName).
void ShowNameField(std::string_view name);
void DescribeNameField(std::string_view name);
bool AskYesNo(std::string_view question);  // the caller hides the pointer around it
void FlushKeyboard();
void EraseCells(int n);
