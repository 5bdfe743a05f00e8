// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/trace.h"

#include <gtest/gtest.h>

#include "platform/cp437.h"
#include "platform/json.h"
#include "support/headless.h"
#include "support/trace.h"

namespace {

namespace trace = pc::trace;

TEST(TraceTest, WritesOneObjectPerLineInUtf8) {
  std::string path = testing_support::TempDir("trace") + "/t.jsonl";
  testing_support::OpenTrace(path);
  ASSERT_TRUE(trace::Active());
  trace::Text(273, 6, 7, false, "Z E C H O M A T"_cp.view());
  trace::Text(10, 20, 0, true, "GRÖßE \"1\"\\"_cp.view());
  trace::BiosText(3, 20, 0x1E, "DATEI.ZEC"_cp.view());
  trace::Dos("open", "C:\\ZECHOMAT.ICN", false, 2);
  // Lines are on disk before the trace is closed: a crash loses nothing.
  EXPECT_EQ(testing_support::ReadJsonLines(path).size(), 4u);
  trace::Exit(0);
  trace::Close();
  EXPECT_FALSE(trace::Active());

  // Tools read the trace as text too: the layout is kept to the byte.
  std::string raw = testing_support::ReadFile(path);
  EXPECT_EQ(
      raw.substr(0, raw.find('\n') + 1),
      R"({"op": "text", "x": 273, "y": 6, "colour": 7, "dir": "h", "text": "Z E C H O M A T"})"
      "\n");
  auto lines = testing_support::ReadJsonLines(path);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], nlohmann::json::parse(
                          R"({"op": "text", "x": 273, "y": 6, "colour": 7, "dir": "h",
                              "text": "Z E C H O M A T"})"));
  EXPECT_EQ(lines[1]["dir"], "v");
  EXPECT_EQ(lines[1]["text"], "GRÖßE \"1\"\\");
  EXPECT_EQ(lines[2], nlohmann::json::parse(
                          R"({"op": "bios-text", "row": 3, "col": 20, "attr": 30,
                              "text": "DATEI.ZEC"})"));
  EXPECT_EQ(lines[3], nlohmann::json::parse(
                          R"({"op": "dos", "call": "open", "path": "C:\\ZECHOMAT.ICN",
                              "ok": false, "error": 2})"));
  EXPECT_EQ(lines[4], nlohmann::json::parse(R"({"op": "exit", "code": 0})"));
}

TEST(TraceTest, ControlCharactersAreEscaped) {
  EXPECT_EQ(pc::json::Line("a\x01\n\"b"), "\"a\\u0001\\n\\\"b\"");
}

TEST(TraceTest, NoPathNoTrace) {
  testing_support::OpenTrace("");
  EXPECT_FALSE(trace::Active());
  trace::Exit(1);  // harmless
  testing_support::OpenTrace("/no/such/dir/t.jsonl");
  EXPECT_FALSE(trace::Active());
}

}  // namespace
