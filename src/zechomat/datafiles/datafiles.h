// SPDX-License-Identifier: GPL-2.0-or-later
// Loading and saving data files, and the dialogs and line editor they use.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

void LoadDataFile();
void SaveDataFile();
std::string ChooseDataFile();
std::string AskSaveName();
// Edits a text at the current graphics position; returns it, or CancelMark.
void EditLine(std::string& result, uint8_t maxLen, uint8_t mode, const std::string& initial);
// The counter box (a 3-character text) and the insert indicator in the date field.
void ShowEditStatus(std::string_view counter, bool insert);

// The file list of the load dialog, rebuilt by every scan.
struct FileEntry {
  std::string FullName;   // as the directory search returns it, at most 12 characters
  std::string BaseName;   // before the first point, at most 8 characters
  std::string Extension;  // the point and up to three characters, or empty
};
inline constexpr int kMaxFiles = 200;
// The module's part of the program's memory.
struct FileListState {
  FileEntry FileTable[kMaxFiles];  // FileTable[0] is row 1
  int FileCount = 0;
  int TopIndex = 0;
  int SelectedRow = 1;
};
FileListState& FileListModule();

void ScanDataFiles();
void DrawFileRows(int selectedRow);
int FileListThumb();  // the scroll thumb's percentage for TopIndex
