// SPDX-License-Identifier: GPL-2.0-or-later
// Bridge::Start: loads the bridge's module (zechomat-atspi.so) where an
// accessibility bus can be, and nowhere else.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "host/atspi/bridge.h"

namespace host::atspi {
namespace {

// Whether a session could have an accessibility bus at all: one named in
// the environment, or the user's session bus.
bool BusPossible() {
  const char* off = std::getenv("NO_AT_BRIDGE");
  if (off && std::atoi(off) == 1) return false;
  for (const char* name : {"AT_SPI_BUS_ADDRESS", "DBUS_SESSION_BUS_ADDRESS"}) {
    const char* v = std::getenv(name);
    if (v && *v) return true;
  }
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::error_code ec;
  return runtime && *runtime && std::filesystem::exists(std::filesystem::path(runtime) / "bus", ec);
}

// The module, in zechomat-host/modules/ beside the program's own folder.
void* LoadModule() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return nullptr;
  std::filesystem::path module =
      exe.parent_path().parent_path() / "zechomat-host" / "modules" / kModuleName;
  if (!std::filesystem::exists(module, ec)) return nullptr;
  return dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
}

struct Wake {
  std::function<void()> wake;
};

void CallWake(void* data) { static_cast<Wake*>(data)->wake(); }

}  // namespace

std::unique_ptr<Bridge> Bridge::Start(const std::string& application, const std::string& title,
                                      std::function<void()> wake) {
  if (!BusPossible()) return nullptr;
  void* module = LoadModule();
  if (!module) return nullptr;
  using StartFn = Bridge* (*)(const char*, const char*, void (*)(void*), void*);
  auto start = reinterpret_cast<StartFn>(dlsym(module, "zechomat_atspi_start"));
  if (!start) return nullptr;
  // The bridge's thread outlives any bridge: its wake-up stays too.
  auto* w = new Wake{std::move(wake)};
  return std::unique_ptr<Bridge>(start(application.c_str(), title.c_str(), CallWake, w));
}

}  // namespace host::atspi
