// The installation procedure and the installer's directory and error services.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

extern std::string SourcePath;  // the installer's own directory, with a trailing backslash
extern std::string TargetPath;
extern std::array<std::string, 10> SourceNames;
extern std::array<std::string, 10> TargetNames;
extern uint8_t ProgressCells;
// The paths, names and progress as loading the program leaves them.
void ResetProcedureModule();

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
