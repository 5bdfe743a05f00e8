// SPDX-License-Identifier: GPL-2.0-or-later
// The icon file (459-byte records) and drawing icons by name.
#pragma once

#include <string_view>

inline constexpr int kIconRecordSize = 459;

bool LoadIcons(std::string_view fileName);  // full DOS path; gives a set loaded before back
void ReleaseIcons();                        // gives the set's heap blocks back
void DrawIcon(std::string_view name, int x, int y, int framed);
int IconCount();
