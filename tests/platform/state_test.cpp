// SPDX-License-Identifier: GPL-2.0-or-later
// The state and screen documents keep their exact bytes: tools compare them
// as text, so the layout (a blank after colons and commas, the screen's rows
// one per line) is part of the contract, not only the values.
#include <gtest/gtest.h>

#include <string>

#include "platform/memory.h"
#include "host/attach.h"
#include "platform/host.h"

namespace {

TEST(StateTest, StateAndScreenKeepTheirLayoutToTheByte) {
  host::Settings s;
  s.clock = host::Options::Clock::kVirtual;
  host::PowerOn(s);
  pc::PokeW(pc::kTextSegment, 0, 0x1E41);                 // 'A' yellow on blue
  pc::PokeW(pc::kTextSegment, 2 * (2 * 80 + 1), 0x0781);  // 'ü' in the third row's second cell
  EXPECT_EQ(
      pc::StateJson(),
      R"({"mode": "text", "displayOn": true, "palette": [[0, 0, 0], [0, 0, 42], [0, 42, 0], )"
      R"([0, 42, 42], [42, 0, 0], [42, 0, 42], [42, 21, 0], [42, 42, 42], [21, 21, 21], )"
      R"([21, 21, 63], [21, 63, 21], [21, 63, 63], [63, 21, 21], [63, 21, 63], [63, 63, 21], )"
      R"([63, 63, 63]], "cursor": {"col": 1, "row": 1, "visible": true}, )"
      R"("mouse": {"present": true, "visible": false, "x": 320, "y": 240, )"
      R"("range": [0, 0, 639, 479]}, "drive": "C:", "dir": "C:\\", "keyboardStatus": 0, )"
      R"("keyboardBuffered": 0, "heapFree": 450000, "exitCode": null})"
      "\n");

  std::string blank(80, ' '), plain;
  for (int c = 0; c < 80; ++c) plain += "07";
  std::string expected = "{\"mode\": \"text\",\n \"rows\": [\n  \"A" + blank.substr(1) +
                         "\",\n  \"" + blank + "\",\n  \" \u00fc" + blank.substr(2) + "\"";
  for (int r = 3; r < 25; ++r) expected += ",\n  \"" + blank + "\"";
  expected += "],\n \"attrs\": [\n  \"1E" + plain.substr(2) + "\"";
  for (int r = 1; r < 25; ++r) expected += ",\n  \"" + plain + "\"";
  expected += "],\n \"cursor\": {\"col\": 1, \"row\": 1, \"visible\": true}}\n";
  EXPECT_EQ(pc::ScreenJson(), expected);
}

}  // namespace
