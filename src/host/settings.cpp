// SPDX-License-Identifier: GPL-2.0-or-later
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "host/settings.h"

namespace host {
namespace {

namespace fs = std::filesystem;

// The value of a setting; empty when it is not set.
std::string Env(const std::string& name) {
  const char* v = std::getenv(name.c_str());
  return v ? v : "";
}

bool WholeNumber(const std::string& text, long lo, long hi, long& value) {
  if (text.empty() || text.size() > 12) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  value = std::stol(text);
  return value >= lo && value <= hi;
}

bool LeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// YYYY-MM-DD within the years DOS can keep (1980 to 2099).
bool ParseDate(const std::string& text, int& year, int& month, int& day) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  long y, m, d;
  if (!WholeNumber(text.substr(0, 4), 1980, 2099, y) || !WholeNumber(text.substr(5, 2), 1, 12, m))
    return false;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int last = kDays[m - 1] + (m == 2 && LeapYear(static_cast<int>(y)) ? 1 : 0);
  if (!WholeNumber(text.substr(8, 2), 1, last, d)) return false;
  year = static_cast<int>(y);
  month = static_cast<int>(m);
  day = static_cast<int>(d);
  return true;
}

// The host directory of a drive, made absolute; false when it is no directory.
bool DriveDirectory(const std::string& path, std::string& dir) {
  std::error_code ec;
  if (path.empty() || !fs::is_directory(path, ec)) return false;
  fs::path p = fs::weakly_canonical(fs::absolute(path, ec), ec);
  if (ec) return false;
  dir = p.string();
  return true;
}

std::string Quoted(const std::string& v) { return "\"" + v + "\""; }

// The default printer command: lp with the program's name as the job's title
// (ZECHOMAT, INSTALL), so that the spooler's queue shows whose job it is. Only
// letters, digits, '-' and '_' of the name are kept: the command goes to a shell.
std::string SpoolerCommand(const std::string& programHostPath) {
  std::string title;
  for (char c : fs::path(programHostPath).stem().string())
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '_')
      title += c;
  return title.empty() ? "lp" : "lp -t " + title;
}

}  // namespace

bool ReadSettings(const std::string& programHostPath, Settings& s, std::string& error) {
  s = Settings{};
  s.programHostPath = programHostPath;

  std::string v = Env("RETROPC_DISPLAY");
  if (v == "headless") {
    s.display = Options::Display::kHeadless;
  } else if (v == "terminal") {
    s.display = Options::Display::kTerminal;
  } else if (v.empty()) {
    // Without a display, the terminal the program was started in shows it.
    if (Env("DISPLAY").empty() && Env("WAYLAND_DISPLAY").empty() && isatty(0) && isatty(1))
      s.display = Options::Display::kTerminal;
  } else if (v != "window") {
    error = "RETROPC_DISPLAY: unknown display " + Quoted(v) + " (window, headless or terminal)";
    return false;
  }

  v = Env("RETROPC_SCALE");
  if (!v.empty()) {
    long scale;
    if (!WholeNumber(v, 1, 64, scale)) {
      error = "RETROPC_SCALE: " + Quoted(v) + " is not a whole scale from 1 to 64";
      return false;
    }
    s.scale = static_cast<int>(scale);
  }

  for (int d = 0; d < 26; ++d) {
    std::string name = std::string("RETROPC_DRIVE_") + static_cast<char>('A' + d);
    v = Env(name);
    if (v.empty()) continue;
    if (!DriveDirectory(v, s.drives[d])) {
      error = name + ": " + Quoted(v) + " is not a directory";
      return false;
    }
  }
  if (s.drives[2].empty()) {
    fs::path dir = fs::path(programHostPath).parent_path();
    if (dir.empty()) dir = ".";
    if (!DriveDirectory(dir.string(), s.drives[2])) {
      error = "RETROPC_DRIVE_C: the program's directory " + Quoted(dir.string()) +
              " is not a directory";
      return false;
    }
  }

  v = Env("RETROPC_LPT1");
  if (v.empty()) {
    // Whether the spooler names a default printer is asked when printing
    // needs to know, not at every start.
    s.printer = Options::Printer::kSpooler;
    s.printerTarget = SpoolerCommand(programHostPath);
  } else if (v == "none") {
    s.printer = Options::Printer::kNone;
  } else if (v.rfind("file:", 0) == 0 && v.size() > 5) {
    s.printer = Options::Printer::kFile;
    s.printerTarget = v.substr(5);
  } else if (v.rfind("pipe:", 0) == 0 && v.size() > 5) {
    s.printer = Options::Printer::kPipe;
    s.printerTarget = v.substr(5);
  } else {
    error = "RETROPC_LPT1: " + Quoted(v) + " is not file:PATH, pipe:COMMAND or none";
    return false;
  }

  v = Env("RETROPC_DATE");
  if (!v.empty() && !ParseDate(v, s.year, s.month, s.day)) {
    error = "RETROPC_DATE: " + Quoted(v) + " is not a date YYYY-MM-DD from 1980 to 2099";
    return false;
  }

  v = Env("RETROPC_HEAP");
  if (!v.empty() && !WholeNumber(v, 0, 655360, s.heap)) {
    error = "RETROPC_HEAP: " + Quoted(v) + " is not a number of bytes from 0 to 655360";
    return false;
  }

  v = Env("RETROPC_MOUSE");
  if (v == "none") {
    s.mouse = false;
  } else if (!v.empty()) {
    error = "RETROPC_MOUSE: unknown value " + Quoted(v) + " (none, or unset for a mouse)";
    return false;
  }

  v = Env("RETROPC_GRAPHICS");
  if (v == "none") {
    s.graphics = false;
  } else if (!v.empty()) {
    error = "RETROPC_GRAPHICS: unknown value " + Quoted(v) + " (none, or unset for VGA)";
    return false;
  }

  v = Env("RETROPC_SPEECH");
  if (v == "1") {
    s.speech = true;
  } else if (!v.empty() && v != "0") {
    error = "RETROPC_SPEECH: unknown value " + Quoted(v) + " (1 to speak, 0 or unset for silence)";
    return false;
  }

  v = Env("RETROPC_TERMINAL_VIEW");
  if (v == "picture") {
    s.terminalView = Options::TerminalView::kPicture;
  } else if (v == "text") {
    s.terminalView = Options::TerminalView::kText;
  } else if (!v.empty()) {
    error = "RETROPC_TERMINAL_VIEW: unknown value " + Quoted(v) +
            " (picture for sixel or kitty pictures, text for the screen's meaning as text)";
    return false;
  }

  v = Env("RETROPC_BLINK");
  if (v == "off") {
    s.steadyBlink = true;
  } else if (!v.empty() && v != "on") {
    error =
        "RETROPC_BLINK: unknown value " + Quoted(v) + " (off for steady characters, on or unset)";
    return false;
  }

  s.input = Env("RETROPC_INPUT");
  s.trace = Env("RETROPC_TRACE");
  s.state = Env("RETROPC_STATE");
  s.screen = Env("RETROPC_SCREEN");
  s.semantics = Env("RETROPC_SEMANTICS");
  return true;
}

}  // namespace host
