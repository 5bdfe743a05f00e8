#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "host/headless.h"
#include "host/window.h"
#include "platform/pc.h"

namespace pc {
namespace {

std::string ProgramHostPath(char* argv0) {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n > 0) return std::string(buf, static_cast<size_t>(n));
  std::error_code ec;
  return std::filesystem::absolute(argv0 ? argv0 : "", ec).string();
}

}  // namespace

int RunPc(int argc, char** argv, int (*program)()) {
  Settings settings;
  std::string error;
  if (!ReadSettings(ProgramHostPath(argc > 0 ? argv[0] : nullptr), settings, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  std::unique_ptr<Host> host;
  if (settings.display == Settings::Display::kHeadless) {
    host = MakeHeadlessHost(settings, error);
    if (!host) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 2;  // the input script cannot be read
    }
  } else {
    host = MakeWindowHost(settings, error);
    if (!host) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
  }
  PowerOn(settings);
  SetHost(host.release());  // lives until the process ends
  Halt(program());
}

}  // namespace pc
