// SPDX-License-Identifier: GPL-2.0-or-later
// Writes the host keys as the web page's key table (JavaScript): the page
// finds a key's PC scan code by the browser's name for it, from the same
// table the other hosts use.
#include <cstdio>
#include <string>

#include "host/keys.h"
#include "host/page_events.h"
#include "host/write_whole.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: keytable OUTPUT.js\n");
    return 2;
  }
  std::string js =
      "// Made by tools/keytable from the hosts' key table: for each key the\n"
      "// browser names (KeyboardEvent.code), [scan code, extended, types text,\n"
      "// shift or lock, the key's row in the hosts' table].\n"
      "var ZM_HOST_KEYS = {\n";
  int index = 0;
  for (const host::HostKey& key : host::HostKeys()) {
    std::string row = "  \"" + std::string(key.code) + "\": [" + std::to_string(key.pc.scan) +
                      ", " + (key.pc.extended ? "1" : "0") + ", " + (key.typesText ? "1" : "0") +
                      ", " + (key.shiftOrLock ? "1" : "0") + ", " + std::to_string(index++) +
                      "],\n";
    // The ISO key beside Enter is a second Backslash: the first row names it.
    if (js.find("\"" + std::string(key.code) + "\"") == std::string::npos) js += row;
  }
  js += "};\n";
  js +=
      "// The kinds of the events the page queues for the host, and kKeyDown's\n"
      "// flags (src/host/page_events.h).\n"
      "var ZM_EVENTS = {\n";
  for (const host::PageEventName& e : host::kPageEventNames)
    js += "  " + std::string(e.name) + ": " + std::to_string(static_cast<int>(e.kind)) + ",\n";
  js += "};\nvar ZM_KEY_REPEAT = " + std::to_string(host::kKeyRepeat) +
        ", ZM_KEY_ALTGR = " + std::to_string(host::kKeyAltGr) + ";\n";
  if (!host::WriteWhole(argv[1], js)) {
    std::fprintf(stderr, "keytable: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
