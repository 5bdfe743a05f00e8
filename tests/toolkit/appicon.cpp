// SPDX-License-Identifier: GPL-2.0-or-later
// The desktop icons: every size keeps the button's pixels (whole multiples
// sharp, smaller sizes the average of what they cover), the SVG covers each
// pixel once, and bad input writes nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "support/headless.h"

namespace fs = std::filesystem;
namespace ts = testing_support;

namespace {

const std::string kAppicon = std::string(TEST_BIN_DIR) + "/../tools/appicon";
const std::string kIcons = std::string(TEST_BIN_DIR) + "/../packaging/APPICON.ICN";

int RunAppicon(const std::string& args, const std::string& err = "/dev/null") {
  int rc = std::system((ts::Quoted(kAppicon) + " " + args + " 2>" + ts::Quoted(err)).c_str());
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

ts::Image Draw(const std::string& dir, int size) {
  const std::string out = dir + "/" + std::to_string(size) + ".png";
  const std::string args = ts::Quoted(kIcons) + " ZECHOMAT " + std::to_string(size);
  EXPECT_EQ(RunAppicon(args + " " + ts::Quoted(out)), 0) << size;
  ts::Image image;
  EXPECT_TRUE(ts::ReadPng(out, image)) << size;
  EXPECT_EQ(image.width, size);
  EXPECT_EQ(image.height, size);
  return image;
}

int Channel(uint32_t rgb, int shift) { return static_cast<int>(rgb >> shift & 0xFF); }

TEST(AppIcon, EverySizeKeepsTheButtonsPixels) {
  const std::string dir = ts::TempDir("toolkit_appicon");
  const ts::Image button = Draw(dir, 32);
  ASSERT_EQ(button.width, 32);
  // The raised frame: light along the top and the right, black on the left and below.
  EXPECT_EQ(button.At(5, 0), 0xC7C7C7u);
  EXPECT_EQ(button.At(31, 5), 0xC7C7C7u);
  EXPECT_EQ(button.At(0, 5), 0u);
  EXPECT_EQ(button.At(5, 31), 0u);

  for (int scale : {2, 8}) {
    const ts::Image big = Draw(dir, 32 * scale);
    ASSERT_EQ(big.width, 32 * scale);
    for (int y = 0; y < big.height; ++y)
      for (int x = 0; x < big.width; ++x)
        ASSERT_EQ(big.At(x, y), button.At(x / scale, y / scale)) << scale << ": " << x << "," << y;
  }

  const ts::Image small = Draw(dir, 16);
  ASSERT_EQ(small.width, 16);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      for (int shift : {0, 8, 16}) {
        int sum = Channel(button.At(2 * x, 2 * y), shift) +
                  Channel(button.At(2 * x + 1, 2 * y), shift) +
                  Channel(button.At(2 * x, 2 * y + 1), shift) +
                  Channel(button.At(2 * x + 1, 2 * y + 1), shift);
        ASSERT_EQ(Channel(small.At(x, y), shift), (sum + 2) / 4) << x << "," << y;
      }
    }
  }
}

TEST(AppIcon, TheSvgCoversEveryPixelOnce) {
  const std::string dir = ts::TempDir("toolkit_appicon_svg");
  ASSERT_EQ(RunAppicon(ts::Quoted(kIcons) + " ZECHOMAT svg " + ts::Quoted(dir + "/icon.svg")), 0);
  const std::string svg = ts::ReadFile(dir + "/icon.svg");
  const std::regex rect(
      R"re(<rect x="(\d+)" y="(\d+)" width="(\d+)" height="1" fill="#[0-9a-f]{6}"/>)re");
  int covered[32][32] = {};
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), rect); it != std::sregex_iterator();
       ++it) {
    int x = std::stoi((*it)[1]), y = std::stoi((*it)[2]), w = std::stoi((*it)[3]);
    ASSERT_LE(x + w, 32);
    for (int i = x; i < x + w; ++i) ++covered[y][i];
  }
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) ASSERT_EQ(covered[y][x], 1) << x << "," << y;
}

TEST(AppIcon, BadInputWritesNothing) {
  const std::string dir = ts::TempDir("toolkit_appicon_bad");
  std::ofstream(dir + "/short.icn") << std::string(458, 'x');
  struct Case {
    std::string args, message;
  };
  const Case cases[] = {
      {ts::Quoted(dir + "/missing.icn") + " ZECHOMAT 32", "cannot read"},
      {ts::Quoted(dir + "/short.icn") + " ZECHOMAT 32", "not a whole number of icon records"},
      {ts::Quoted(kIcons) + " NOSUCH 32", "has no icon NOSUCH"},
      {ts::Quoted(kIcons) + " ZECHOMAT 7", "the size is svg or a number"},
      {ts::Quoted(kIcons) + " ZECHOMAT 32px", "the size is svg or a number"},
      {ts::Quoted(kIcons) + " ZECHOMAT 32 " + ts::Quoted(dir + "/no/such/folder/icon.png"),
       "cannot write"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const std::string out =
        c.args.find("no/such") != std::string::npos ? "" : " " + ts::Quoted(dir + "/out.png");
    EXPECT_EQ(RunAppicon(c.args + out, dir + "/err.txt"), 1);
    const std::string err = ts::ReadFile(dir + "/err.txt");
    EXPECT_EQ(err.rfind("appicon: ", 0), 0u) << err;
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(dir + "/out.png"));
  }
}

}  // namespace
