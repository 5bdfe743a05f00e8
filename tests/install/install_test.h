// SPDX-License-Identifier: GPL-2.0-or-later
// Helpers for the installer's in-process tests: a PC with C: in a fresh
// directory, screens run under an input script, and the text screen.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "host/headless/headless.h"
#include "platform/cp437.h"
#include "platform/crt.h"
#include "host/attach.h"
#include "platform/host.h"
#include "platform/memory.h"
#include "support/headless.h"
#include "support/script.h"

using testing_support::RunsToEnd;

namespace install_test {

// C: is `<TempDir(name)>/c`, holding the installer; D: is `<...>/d`.
class InstallTest : public testing::Test {
 protected:
  void PowerOn(const std::string& name, host::Settings s = {}) {
    dir_ = testing_support::TempDir(name);
    std::filesystem::create_directories(dir_ + "/c");
    std::filesystem::create_directories(dir_ + "/d");
    s.clock = host::Options::Clock::kVirtual;
    s.drives[2] = dir_ + "/c";
    s.drives[3] = dir_ + "/d";
    s.programHostPath = dir_ + "/c/INSTALL.EXE";
    host::PowerOn(s);
    pc::crt::Init();
  }
  void TearDown() override { pc::SetHost(nullptr); }

  std::string dir_;
};

// Screen row `row` (1-based) from column `from` to `to`, in UTF-8.
inline std::string ScreenText(int row, int from = 1, int to = 80) {
  std::string cp;
  for (int c = from; c <= to; ++c)
    cp += static_cast<char>(
        pc::Peek(pc::kTextSegment, static_cast<uint16_t>((row - 1) * 160 + (c - 1) * 2)));
  return pc::Utf8FromCp437(cp);
}

inline int Attribute(int row, int column) {
  return pc::Peek(pc::kTextSegment, static_cast<uint16_t>((row - 1) * 160 + (column - 1) * 2 + 1));
}

}  // namespace install_test
