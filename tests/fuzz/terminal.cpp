// SPDX-License-Identifier: GPL-2.0-or-later
// What a terminal sends, as any bytes cut into reads anywhere: decoded into
// keys, mouse reports and answers without a crash, and each mouse report
// lands on the PC's screen.
#include <cstdlib>
#include <string_view>
#include <vector>

#include "host/terminal/deliver.h"
#include "host/terminal/input.h"
#include "host/terminal/tty.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace t = host::terminal;
  if (size == 0) return 0;
  // The first byte chooses where the reads end.
  size_t step = 1 + data[0] % 16;
  std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  t::InputDecoder decoder;
  std::vector<t::InputEvent> events;
  for (size_t at = 0; at < bytes.size(); at += step) decoder.Feed(bytes.substr(at, step), events);
  decoder.Flush(events);
  if (decoder.Pending()) std::abort();
  t::Capabilities caps;
  for (const t::InputEvent& e : events) {
    t::NoteReply(e, caps);
    if (e.kind != t::InputEvent::kMouse) continue;
    for (bool text : {false, true}) {
      t::MouseGeometry g;
      g.text = text;
      g.pixels = !text;
      int x = -1, y = -1;
      t::MousePosition(e, g, x, y);
      if (x < 0 || x > 639 || y < 0 || y > 479) std::abort();
    }
  }
  return 0;
}
