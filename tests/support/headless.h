// SPDX-License-Identifier: GPL-2.0-or-later
// Helpers for tests that run the programs headless and read what they left.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

struct RunResult {
  int status = -1;
  std::string out, err;
};

// Runs `exe` with RETROPC_DISPLAY=headless, the input script `script` and the
// extra environment `env`; returns its exit status and output.
RunResult RunHeadless(const std::string& exe, const std::string& script,
                      const std::vector<std::pair<std::string, std::string>>& env = {});

// A fresh empty directory under the build tree.
std::string TempDir(const std::string& name);

// The distribution's files copied into a fresh directory (or into `dir`),
// so that a run's writes never touch the build's disk.
std::string CopyOfDisk(const std::string& name);
void CopyDiskInto(const std::string& dir);

// `word` as one word of a shell command line (std::system), whatever it holds:
// the build tree's path may have spaces in it.
std::string Quoted(const std::string& word);

// The bytes of a file; empty when it cannot be read.
std::string ReadFile(const std::string& path);

struct Image {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB
  uint32_t At(int x, int y) const { return pixels[y * width + x]; }
};
bool ReadPng(const std::string& path, Image& image);

// null when the file is missing or is not JSON.
nlohmann::json ReadJson(const std::string& path);
// One value per non-blank line, null for a line that is not JSON.
std::vector<nlohmann::json> ReadJsonLines(const std::string& path);

}  // namespace testing_support
