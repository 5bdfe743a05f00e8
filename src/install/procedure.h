// SPDX-License-Identifier: GPL-2.0-or-later
// The installation procedure and the installer's directory and error services.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// The module's part of the program's memory: the paths, names and progress.
struct ProcedureState {
  std::string SourcePath;  // the installer's own directory, with a trailing backslash
  std::string TargetPath;
  std::array<std::string, 10> SourceNames = {
      "ZECHOMAT.EXE",
      "ZECHOMAT.ICN",
      "ZECHOMAT.LEX",
      "ZECHOMAT.DOC",
      "MUSTER1.ZEC",
      "MUSTER2.ZEC",
      "MUSTER3.ZEC",
      "",
      "",
      "",
  };
  std::array<std::string, 10> TargetNames = SourceNames;
  uint8_t ProgressCells = 0;
};
ProcedureState& ProcedureModule();

inline constexpr int kCopyBufferSize = 8192;
inline constexpr int kProgressBarCells = 48;

void FindSourcePath();
void InstallProgram();
bool CopyInstallFile(std::string_view sourceName, std::string_view targetName);
bool DriveReady(std::string_view drive);  // e.g. "C:"
bool DirExists(std::string_view path);    // path ends with a backslash
bool MakeDir(std::string_view path);
bool MakeDirPath(std::string_view path);  // e.g. "C:\A\B\"
// The German text for the most recent extended DOS error.
std::string DosErrorText();
