// SPDX-License-Identifier: GPL-2.0-or-later
// The file dialogs told to the PC as what they are (the screen's meaning).
#pragma once

// The file list's visible rows and the selected one.
void DescribeFileRows(int selectedRow);
