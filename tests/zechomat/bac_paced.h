// SPDX-License-Identifier: GPL-2.0-or-later
// Input scripts paced for the event reader. It polls several times in one
// pass, and the headless host carries out the next step at any poll while the
// program waits: a step could move the pointer before the click it follows has
// been tested, and the end of the script could switch the PC off before its
// last step has been handled. A pause before every step and a long one at the
// end keep each step apart.
#pragma once

#include <string>

namespace bac_test {

inline std::string Paced(const std::string& script) {
  std::string paced;
  for (size_t at = 0, end; at < script.size(); at = end + 1) {
    end = script.find('\n', at);
    if (end == std::string::npos) end = script.size();
    paced += "wait 30\n" + script.substr(at, end - at) + "\n";
  }
  return paced + "wait 100000\n";
}

}  // namespace bac_test
