// Build outputs are written beside their target and renamed into place, so a
// failed write (a full disk) leaves no half file that the next build would
// take as up to date, and an older output stays as it was.
#pragma once

#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

inline bool WriteWhole(const std::string& path, std::string_view bytes) {
  const std::string temp = path + ".tmp";
  bool written;
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    written = static_cast<bool>(out);
  }
  if (!written || std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    return false;
  }
  return true;
}
