// SPDX-License-Identifier: GPL-2.0-or-later
// The build tools that write files: a write that fails half way leaves no
// half-written file behind, which a later build or look would take as whole.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/files.h"
#include "support/headless.h"

namespace fs = std::filesystem;

namespace {

namespace ts = testing_support;

const std::string kTools = std::string(TEST_BIN_DIR) + "/../tools/";

int Shell(const std::string& command) {
  int rc = std::system(command.c_str());
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

TEST(ToolOutput, AFailedWriteLeavesNoFile) {
  const std::string dir = ts::TempDir("toolkit_tool_output");
  struct Case {
    std::string tool, out, args;  // args name the output as OUT
  };
  const Case cases[] = {
      {"fontgen", "font.cpp", "/usr/share/consolefonts OUT"},
      {"iconsheet", "sheet.png", ts::Quoted(std::string(DISK_DIR) + "/ZECHOMAT.ICN") + " OUT 16"},
      {"appicon", "icon.svg",
       ts::Quoted(std::string(TEST_BIN_DIR) + "/../packaging/APPICON.ICN") + " ZECHOMAT svg OUT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool);
    ASSERT_TRUE(fs::exists(kTools + c.tool));
    const std::string out = dir + "/" + c.out;
    std::string args = c.args;
    args.replace(args.find("OUT"), 3, ts::Quoted(out));
    const std::string run = ts::Quoted(kTools + c.tool) + " " + args + " >/dev/null 2>&1";

    // A small file size limit stands in for a full disk.
    EXPECT_EQ(Shell("trap '' XFSZ; ulimit -f 16; " + run), 1);
    EXPECT_FALSE(fs::exists(out));
    EXPECT_FALSE(testing_support::TemporaryLeftBeside(out));

    EXPECT_EQ(Shell(run), 0);
    EXPECT_GT(fs::file_size(out), 16u * 1024);
  }
}

}  // namespace
