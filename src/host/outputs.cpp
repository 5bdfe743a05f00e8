#include "host/outputs.h"

#include <cstdio>
#include <fstream>

namespace host {

bool WriteFileWhole(const std::string& path, const std::string& text) {
  std::string temp = path + ".part";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << text;
    out.close();
    if (!out) {
      std::remove(temp.c_str());
      return false;
    }
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

void WriteEndOutputs(const pc::Settings& settings) {
  if (!settings.state.empty() && !WriteFileWhole(settings.state, pc::StateJson()))
    std::fprintf(stderr, "RETROPC_STATE: cannot write %s\n", settings.state.c_str());
  if (!settings.screen.empty() && !WriteFileWhole(settings.screen, pc::ScreenJson()))
    std::fprintf(stderr, "RETROPC_SCREEN: cannot write %s\n", settings.screen.c_str());
}

}  // namespace host
