// SPDX-License-Identifier: GPL-2.0-or-later
// What the fuzz targets share: a PC with C: on a folder of this process, the
// input's bytes turned into files and into scripts of user actions, and a
// screen run under such a script.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "host/headless/headless.h"
#include "platform/graph.h"
#include "host/attach.h"
#include "platform/host.h"

namespace fuzz {

// The folder that is C:, made once and removed when the process ends.
inline const std::string& Drive() {
  // Kept on the heap: the folder is removed after static objects are gone.
  static const std::string* dir = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zechomat-fuzz-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(Drive(), ec);
    });
    return new std::string(pattern);
  }();
  return *dir;
}

inline void PutFile(const std::string& name, const std::string& bytes) {
  std::FILE* f = std::fopen((Drive() + "/" + name).c_str(), "wb");
  if (!f) std::abort();
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// Settings of a headless PC: C: is Drive(), LPT1 swallows what it gets.
inline host::Settings Settings() {
  host::Settings s;
  s.clock = host::Options::Clock::kVirtual;
  s.drives[2] = Drive();
  s.programHostPath = Drive() + "/PROGRAM.EXE";
  s.printer = host::Options::Printer::kFile;
  s.printerTarget = "/dev/null";
  return s;
}

inline void PowerOnInGraphics() {
  host::PowerOn(Settings());
  int driver = pc::graph::VGA, mode = pc::graph::VGAHi;
  pc::graph::InitGraph(driver, mode, "");
}

// A script of user actions, one per byte: `keys` names the keys a byte may
// stand for; the other byte values are clicks, right clicks, holds and moves
// at a place that the next two bytes give, anywhere on the screen.
inline std::string Actions(FuzzedDataProvider& in, const std::vector<std::string>& keys,
                           size_t most = 200) {
  std::string script;
  for (size_t n = 0; n < most && in.remaining_bytes() > 0; ++n) {
    uint8_t b = in.ConsumeIntegral<uint8_t>();
    script += "wait 30\n";
    if (b < keys.size()) {
      script += "key " + keys[b] + "\n";
      continue;
    }
    int x = in.ConsumeIntegralInRange<int>(0, 639), y = in.ConsumeIntegralInRange<int>(0, 479);
    std::string at = std::to_string(x) + " " + std::to_string(y);
    switch (b % 4) {
      case 0:
        script += "click " + at + "\n";
        break;
      case 1:
        script += "rclick " + at + "\n";
        break;
      case 2:
        script += "move " + at + "\npress left\nwait 300\nrelease left\n";
        break;
      default:
        script += "move " + at + "\n";
        break;
    }
  }
  return script;
}

// Runs `screen` under `script`, ended either by the screen or by the script
// running out.
inline void Run(const std::string& script, const std::function<void()>& screen) {
  std::string error;
  auto host = MakeTestHost({}, script, error);
  if (!host) std::abort();  // our own scripts always parse
  pc::SetHost(host.get());
  try {
    screen();
  } catch (const ScriptEnded&) {
  }
  pc::SetHost(nullptr);
}

}  // namespace fuzz
