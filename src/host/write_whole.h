// Files written whole or not at all, for the hosts (shots, dumps, the state at
// the end of a run) and the build's tools (the distribution's files): the
// bytes go to a temporary file beside the target, which is renamed into
// place, so a failed write (a full disk, a missing folder) leaves no half
// file that a reader or the next build would take as complete, and an older
// file stays as it was. Header-only, so that the tools need no host library.
#pragma once

#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

namespace host {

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

}  // namespace host
