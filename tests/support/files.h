// SPDX-License-Identifier: GPL-2.0-or-later
// What a test looks for beside a file a program or a tool wrote whole.
#pragma once

#include <filesystem>
#include <string>

namespace testing_support {

// Whether a temporary file of a whole-file write to `path` is left beside it.
inline bool TemporaryLeftBeside(const std::string& path) {
  namespace fs = std::filesystem;
  fs::path target(path);
  std::string prefix = target.filename().string() + ".tmp";
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(target.parent_path(), ec))
    if (entry.path().filename().string().rfind(prefix, 0) == 0) return true;
  return false;
}

}  // namespace testing_support
