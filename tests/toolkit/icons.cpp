// SPDX-License-Identifier: GPL-2.0-or-later
#include "toolkit/icons.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/graph.h"
#include "host/attach.h"
#include "platform/host.h"
#include "platform/vga.h"
#include "support/headless.h"
#include "support/pc.h"
#include "toolkit/draw.h"

namespace g = pc::graph;

namespace {

using Record = std::array<uint8_t, kIconRecordSize>;

// An icon whose every pixel has one colour.
Record Plain(const std::string& name, int colour) {
  Record r{};
  r[0] = static_cast<uint8_t>(name.size());
  for (std::size_t i = 0; i < name.size(); ++i) r[1 + i] = name[i];
  for (int i = 9; i < kIconRecordSize; ++i) r[i] = static_cast<uint8_t>(colour << 4 | colour);
  return r;
}

class IconsTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing_support::TempDir("toolkit_icons");
    host::Settings s;
    s.clock = host::Options::Clock::kVirtual;
    s.drives[2] = dir_;
    ASSERT_TRUE(testing_support::PowerOnInGraphics(s));
    StartToolkit();
  }

  void Write(const std::string& name, const std::vector<Record>& records, int extra = 0) {
    std::ofstream out(dir_ + "/" + name, std::ios::binary);
    for (const Record& r : records) out.write(reinterpret_cast<const char*>(r.data()), r.size());
    for (int i = 0; i < extra; ++i) out.put('\x07');
  }

  static int At(int x, int y) { return pc::vga::GetPixel(x, y); }

  std::string dir_;
};

TEST_F(IconsTest, LoadsWholeRecordsOnly) {
  Write("TWO.ICN", {Plain("A", 1), Plain("B", 2)});
  Write("PARTIAL.ICN", {Plain("A", 1), Plain("B", 2)}, 1);
  Write("EMPTY.ICN", {});
  struct Case {
    const char* path;
    bool ok;
    int count;
  };
  for (Case c : {Case{"C:\\TWO.ICN", true, 2}, Case{"C:\\PARTIAL.ICN", false, 2},
                 Case{"C:\\EMPTY.ICN", true, 0}, Case{"C:\\MISSING.ICN", false, 0},
                 Case{"Q:\\NODRIVE.ICN", false, 0}}) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(LoadIcons(c.path), c.ok);
    EXPECT_EQ(IconCount(), c.count);
  }
}

TEST_F(IconsTest, EachIconTakesHeap) {
  Write("TWO.ICN", {Plain("A", 1), Plain("B", 2)});
  long before = pc::dos::MemAvail();
  ASSERT_TRUE(LoadIcons("C:\\TWO.ICN"));
  EXPECT_LE(pc::dos::MemAvail(), before - 2 * kIconRecordSize);
}

TEST_F(IconsTest, DrawsTheFirstExactMatchElseTheLastIcon) {
  Write("SET.ICN", {Plain("A", 1), Plain("AB", 2), Plain("A", 3), Plain("B", 4)});
  ASSERT_TRUE(LoadIcons("C:\\SET.ICN"));
  struct Case {
    const char* name;
    int colour;
  };
  for (Case c : {Case{"A", 1}, Case{"AB", 2}, Case{"B", 4}, Case{"C", 4}, Case{"a", 4}, Case{"", 4},
                 Case{"ABC", 4}}) {
    SCOPED_TRACE(c.name);
    DrawIcon(c.name, 100, 100, 1);
    EXPECT_EQ(At(101, 101), c.colour);
    EXPECT_EQ(At(130, 130), c.colour);
  }
}

TEST_F(IconsTest, BitmapIsFifteenStripsOfTwoColumns) {
  Record r = Plain("X", 0);
  // Pair k, row j: left column colour k, right column colour j mod 16.
  for (int k = 1; k <= 15; ++k)
    for (int j = 1; j <= 30; ++j)
      r[9 + 30 * (k - 1) + (j - 1)] = static_cast<uint8_t>(k << 4 | j % 16);
  Write("X.ICN", {r});
  ASSERT_TRUE(LoadIcons("C:\\X.ICN"));
  DrawIcon("X", 200, 50, 1);
  for (int i = 1; i <= 30; ++i) {
    for (int j = 1; j <= 30; ++j) {
      int expected = i % 2 == 1 ? (i + 1) / 2 : j % 16;
      ASSERT_EQ(At(200 + i, 50 + j), expected) << i << "," << j;
    }
  }
}

TEST_F(IconsTest, FrameIsARaisedPanelAroundTheIcon) {
  Write("ONE.ICN", {Plain("A", 12)});
  ASSERT_TRUE(LoadIcons("C:\\ONE.ICN"));
  g::SetFillStyle(g::SolidFill, 6);
  g::Bar(0, 0, 200, 200);
  DrawIcon("A", 10, 30, 1);
  EXPECT_EQ(At(10, 30), 7);
  EXPECT_EQ(At(41, 30), 7);
  EXPECT_EQ(At(41, 61), 7);
  EXPECT_EQ(At(10, 61), 0);
  EXPECT_EQ(At(40, 61), 0);
  EXPECT_EQ(At(11, 31), 12);
  EXPECT_EQ(At(40, 60), 12);
  EXPECT_EQ(At(42, 45), 6);

  DrawIcon("A", 100, 30, 0);  // unframed: only the 30 x 30 pixels
  EXPECT_EQ(At(100, 30), 6);
  EXPECT_EQ(At(131, 61), 6);
  EXPECT_EQ(At(101, 31), 12);
}

TEST_F(IconsTest, EmptySetDrawsTheFrameOnly) {
  Write("EMPTY.ICN", {});
  ASSERT_TRUE(LoadIcons("C:\\EMPTY.ICN"));
  DrawIcon("END", 10, 30, 1);
  EXPECT_EQ(At(10, 30), 7);
  EXPECT_EQ(At(20, 40), 8);
}

}  // namespace
