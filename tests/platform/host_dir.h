// SPDX-License-Identifier: GPL-2.0-or-later
// Tests of the DOS side that work in a host folder of their own.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/headless.h"

class HostDirTest : public ::testing::Test {
 protected:
  // A fresh folder /tmp/<prefix>_XXXXXX in top_.
  void MakeTop(const std::string& prefix) {
    std::string pattern = "/tmp/" + prefix + "_XXXXXX";
    top_ = mkdtemp(pattern.data());
  }
  void TearDown() override { std::filesystem::remove_all(top_); }

  void Put(const std::string& rel, const std::string& content) {
    std::filesystem::create_directories(std::filesystem::path(top_ + "/" + rel).parent_path());
    std::ofstream(top_ + "/" + rel, std::ios::binary) << content;
  }
  std::string Get(const std::string& rel) { return testing_support::ReadFile(top_ + "/" + rel); }

  std::string top_;
};
