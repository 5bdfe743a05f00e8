// SPDX-License-Identifier: GPL-2.0-or-later
// The start of a native run: the settings from the environment, and the
// backend they name.
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "host/run.h"
#include "host/signals.h"
#include "host/speech.h"

namespace host {
namespace {

std::string ProgramHostPath(char* argv0) {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n > 0) return std::string(buf, static_cast<size_t>(n));
  std::error_code ec;
  return std::filesystem::absolute(argv0 ? argv0 : "", ec).string();
}

class SpokenAnnouncements : public Voice {
 public:
  explicit SpokenAnnouncements(const std::string& application)
      : speech_(MakeSpdSay(application), [](const std::string& line) {
          std::fprintf(stderr, "%s\n", line.c_str());
          pc::CurrentHost().Notice(line);
        }) {}
  void Poll(uint64_t now) override { speech_.Poll(now); }
  uint64_t NextDeadline(uint64_t now) const override { return speech_.NextDeadline(now); }

 private:
  Speech speech_;
};

}  // namespace

std::unique_ptr<Voice> MakeVoice(const Settings& settings) {
  if (!settings.speech || settings.clock == Options::Clock::kVirtual) return nullptr;
  return std::make_unique<SpokenAnnouncements>(ProgramTitle(settings.programHostPath));
}

std::string ProgramTitle(const std::string& programPath) {
  std::string name = programPath.substr(programPath.find_last_of('/') + 1);
  name = name.substr(0, name.find('.'));
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name.empty() ? "PC" : name;
}

int RunPc(int argc, char** argv, int (*program)(), std::span<const Backend> backends) {
  // Before anything that may block (a FIFO's open, the terminal's
  // questions): a signal then still ends the run.
  InstallSignalHandlers();
  Settings settings;
  std::string error;
  if (!ReadSettings(ProgramHostPath(argc > 0 ? argv[0] : nullptr), settings, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  for (const Backend& backend : backends) {
    if (backend.display != settings.display) continue;
    settings.clock = backend.clock;
    std::unique_ptr<Medium> medium = backend.make(settings, error);
    if (!medium) {
      std::fprintf(stderr, "%s\n", error.c_str());
      if (int sig = EndingSignal()) DieOfSignal(sig);
      return backend.failStatus;
    }
    int status;
    {
      std::unique_ptr<Voice> voice = medium->Speaks() ? nullptr : MakeVoice(settings);
      Runtime runtime(
          std::move(medium),
          backend.clock == Options::Clock::kVirtual ? MakeVirtualClock() : MakeRealClock(),
          {std::move(voice)});
      status = RunToEnd(settings, runtime, program);
    }
    // Everything is given back: now the shell sees the death by that signal.
    if (int sig = EndingSignal()) DieOfSignal(sig);
    return status;
  }
  std::fprintf(stderr, "RETROPC_DISPLAY: this program has no such display\n");
  return 1;
}

}  // namespace host
