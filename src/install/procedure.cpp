// SPDX-License-Identifier: GPL-2.0-or-later
#include "install/procedure.h"

#include <cctype>
#include <vector>

#include "common/services.h"
#include "common/text.h"
#include "install/console.h"
#include "install/meaning.h"
#include "install/menu.h"
#include "platform/cp437.h"
#include "platform/crt.h"
#include "platform/dos.h"
#include "platform/pc.h"

namespace crt = pc::crt;
namespace dos = pc::dos;

ProcedureState& ProcedureModule() { return pc::ProgramMemory<ProcedureState>(); }

namespace {

constexpr const char* kDefaultTarget = "C:\\ZECHOMAT\\";
constexpr const char* kEnterPath = "PFAD EINGEBEN oder [ESC]";
constexpr int kMaxPathLength = 79;

// Draws cells 1 to ProgressCells; cells past the bar's end are not drawn. The cells take the
// colours the last message line left set (blue on light grey), not the bar's own.
void DrawProgress() {
  uint8_t ProgressCells = ProcedureModule().ProgressCells;
  int cells = ProgressCells < kProgressBarCells ? ProgressCells : kProgressBarCells;
  crt::GotoXY(3, 7);
  std::string bar;
  for (int k = 0; k < cells; ++k) bar += "▓"_cp.str();
  crt::Write(bar);
}

void CountCell() {
  auto& ProgressCells = ProcedureModule().ProgressCells;
  if (ProgressCells < 255) ++ProgressCells;  // a large file must not wrap the bar back to empty
  DrawProgress();
}

// Settles the target with the user; false when the input was cancelled.
bool AskTarget() {
  auto& TargetPath = ProcedureModule().TargetPath;
  ShowMessageLine(kEnterPath);
  for (;;) {
    crt::TextBackground(4);
    crt::TextColor(3);
    crt::GotoXY(17, 5);
    TargetPath = ConsoleEditLine(30, emFree, kDefaultTarget);
    if (TargetPath.empty()) TargetPath = kDefaultTarget;
    if (TargetPath == CancelMark) return false;
    if (!DriveReady(TargetPath.substr(0, 2))) continue;
    if (TargetPath.back() != '\\') TargetPath += '\\';
    if (DirExists(TargetPath)) return true;
    bool settled = false;
    if (ConsoleAskYesNo("VERZEICHNIS NEU ANLEGEN")) {
      settled = MakeDirPath(TargetPath);
      if (!settled) {
        ShowMessageLine(DosErrorText());
        crt::Delay(500);
      }
    }
    ShowMessageLine(kEnterPath);
    if (settled) return true;
  }
}

}  // namespace

std::string DosErrorText() {
  switch (dos::ExtendedError() & 0xFF) {
    case 2:
      return "FEHLER: DATEI NICHT GEFUNDEN";
    case 3:
      return "FEHLER: PFAD NICHT GEFUNDEN";
    case 4:
      return "FEHLER: ZUVIELE DATEIEN GEÖFFNET"_cp;
    case 5:
      return "FEHLER: ZUGRIFF VERWEIGERT";
    case 11:
      return "FEHLER: FALSCHES FORMAT";
    case 13:
      return "FEHLER: FALSCHE DATEN";
    case 15:
      return "FEHLER: UNBEKANNTES LAUFWERK";
    case 16:
      return "FEHLER: VERZEICHNIS DARF NICHT ENTFERNT WERDEN";
    case 18:
      return "FEHLER: KEINE WEITEREN DATEIEN";
    case 19:
      return "FEHLER: MEDIUM SCHREIBGESCHÜTZT"_cp;
    case 21:
      return "FEHLER: GERÄT NICHT BEREIT"_cp;
    case 23:
      return "FEHLER: CRC";
    case 24:
      return "FEHLER: FALSCHE DATENLÄNGE"_cp;
    case 27:
      return "FEHLER: SEKTOR NICHT GEFUNDEN";
    case 29:
      return "FEHLER: SCHREIBFEHLER";
    case 30:
      return "FEHLER: LESEFEHLER";
    case 34:
      return "FEHLER: DISKETTENWECHSEL";
    case 35:
      return "FEHLER: FCB NICHT VERFÜGBAR"_cp;
    case 80:
      return "FEHLER: DATEI EXISTIERT BEREITS";
    case 82:
      return "FEHLER: VERZEICHNIS KANN NICHT ERSTELLT WERDEN";
    default:
      return "FEHLER: ALLGEMEINER FEHLER";
  }
}

void FindSourcePath() {
  auto& SourcePath = ProcedureModule().SourcePath;
  std::string path = dos::ProgramPath();
  size_t end = path.find_last_of("\\:");
  SourcePath = end == std::string::npos ? "" : path.substr(0, end + 1);
  if (SourcePath.empty() || SourcePath.back() != '\\') SourcePath += '\\';
}

bool DriveReady(std::string_view drive) {
  return FileFound(std::string(drive) + "\\*.*", 63) || dos::ExtendedError() == dos::kNoMoreFiles;
}

bool DirExists(std::string_view path) {
  return FileFound(std::string(path) + "*.*", 63) || dos::ExtendedError() == dos::kNoMoreFiles;
}

bool MakeDir(std::string_view path) { return dos::MakeDir(path); }

bool MakeDirPath(std::string_view path) {
  if (path.size() <= 3) return DirExists(path);
  std::string built(path.substr(0, 3));
  size_t i = 3;  // 0-based: the character after the drive's backslash
  bool failed = false;
  do {
    while (i < path.size() - 1 && path[i] != '\\') built += path[i++];
    if (DirExists(built + "\\") || MakeDir(built))
      built += path[i];
    else
      failed = true;
    ++i;
  } while (built.size() < path.size() && !failed);
  return !failed && DirExists(path);
}

bool CopyInstallFile(std::string_view sourceName, std::string_view targetName) {
  auto& SourcePath = ProcedureModule().SourcePath;
  auto& TargetPath = ProcedureModule().TargetPath;
  ShowMessageLine("SCHREIBE " + std::string(targetName) + " ..");
  bool ok = SourcePath != TargetPath;
  if (ok) {
    std::string source = (SourcePath + std::string(sourceName)).substr(0, kMaxPathLength);
    std::string target = (TargetPath + std::string(targetName)).substr(0, kMaxPathLength);
    int in = dos::Open(source, dos::Access::kRead);
    int out = in < 0 ? -1 : dos::Create(target);
    if (in < 0) {
      ok = false;
    } else if (out < 0) {
      ok = false;
      dos::Close(in);
    } else {
      uint16_t time = 0, date = 0;
      dos::GetFileTime(in, time, date);
      std::vector<char> buffer(kCopyBufferSize);
      for (;;) {
        int got = dos::Read(in, buffer.data(), kCopyBufferSize);
        if (got < 0) {
          ok = false;
          break;
        }
        int written = got == 0 ? 0 : dos::Write(out, buffer.data(), got);
        CountCell();
        if (written != got) {
          ok = false;
          break;
        }
        if (got == 0) break;
      }
      dos::SetFileTime(out, time, date);
      // A drive that keeps the old file until the copy is whole refuses the
      // close of a copy cut short; the old file then stays as it was.
      bool kept = dos::Close(out);
      dos::Close(in);
      // A half-written copy would look installed.
      if (!ok && kept) dos::Delete(target);
    }
  }
  if (!ok) crt::Delay(1000);
  return ok;
}

void InstallProgram() {
  auto& ProgressCells = ProcedureModule().ProgressCells;
  auto& SourceNames = ProcedureModule().SourceNames;
  auto& TargetPath = ProcedureModule().TargetPath;
  ProgressCells = 0;
  crt::Window(14, 8, 66, 16);
  crt::TextBackground(7);
  crt::TextColor(0);
  crt::ClrScr();
  crt::GotoXY(3, 3);
  crt::Write("QUELL PFAD");
  crt::GotoXY(3, 5);
  crt::Write("ZIEL  PFAD");
  crt::TextBackground(4);
  crt::TextColor(3);
  crt::GotoXY(16, 3);
  crt::Write(std::string(35, ' '));
  crt::GotoXY(16, 5);
  crt::Write(std::string(35, ' '));
  crt::GotoXY(3, 7);
  std::string background;
  for (int k = 0; k < kProgressBarCells; ++k) background += "▒"_cp.str();
  crt::Write(background);
  crt::GotoXY(17, 3);
  crt::Write(ProcedureModule().SourcePath);
  DescribePaths();

  if (AskTarget()) {
    for (size_t i = 0; i < SourceNames.size(); ++i) {
      if (SourceNames[i].empty()) continue;
      if (!CopyInstallFile(SourceNames[i], ProcedureModule().TargetNames[i])) {
        ShowMessageLine(DosErrorText());
        crt::Delay(500);
      }
    }
    ProgressCells = kProgressBarCells;
    DrawProgress();
    if (DirExists(TargetPath)) {
      auto drive =
          static_cast<uint8_t>(std::toupper(static_cast<unsigned char>(TargetPath[0])) - 'A');
      if (TargetPath.size() > 3) dos::ChangeDir(TargetPath.substr(0, TargetPath.size() - 1));
      dos::SelectDrive(drive);
    }
  }
  DrawMenu();
}
