// SPDX-License-Identifier: GPL-2.0-or-later
// DOS on an in-memory drive: the PC's file services without the host's file
// system, dated by the PC's own clock.
#include <gtest/gtest.h>

#include <string>

#include "platform/dos.h"
#include "platform/drive.h"
#include "host/attach.h"
#include "platform/host.h"
#include "support/pc.h"

namespace {

using namespace pc::dos;

class MemoryDrive : public testing::Test {
 protected:
  void SetUp() override {
    pc::SetHost(&clock_);
    host::Settings s;
    s.year = 2024;
    s.month = 2;
    s.day = 29;
    pc::Attachments a;
    a.drives[2] = MakeMemoryDrive();
    pc::PowerOn(s, a);
  }
  void TearDown() override { pc::SetHost(nullptr); }

  static void Put(const char* path, const std::string& bytes) {
    int h = Create(path);
    ASSERT_GE(h, 0) << path;
    ASSERT_EQ(Write(h, bytes.data(), static_cast<int>(bytes.size())),
              static_cast<int>(bytes.size()));
    ASSERT_TRUE(Close(h));
  }
  static std::string Get(const char* path) {
    int h = Open(path, Access::kRead);
    if (h < 0) return "<error " + std::to_string(ExtendedError()) + ">";
    std::string out(100, '\0');
    out.resize(static_cast<std::size_t>(Read(h, out.data(), 100)));
    Close(h);
    return out;
  }

  testing_support::ClockHost clock_;
};

constexpr uint16_t kFeb29 = ((2024 - 1980) << 9) | (2 << 5) | 29;

TEST_F(MemoryDrive, FilesAreWrittenReadAndDatedByThePcClock) {
  clock_.millis = (13 * 3600 + 45 * 60 + 31) * 1000ull;  // 13:45:31 on the PC
  Put("C:\\DATA.ZEC", "abc");
  Put("c:\\data.zec", "xy");  // replaced, whatever the case
  EXPECT_EQ(Get("C:\\DATA.ZEC"), "xy");

  FindData found;
  SetDta(&found);
  ASSERT_TRUE(FindFirst("C:\\*.ZEC", 0));
  EXPECT_EQ(found.name, "DATA.ZEC");
  EXPECT_EQ(found.size, 2u);
  EXPECT_EQ(found.date, kFeb29);
  EXPECT_EQ(found.time, (13 << 11) | (45 << 5) | 15);  // two-second steps
  EXPECT_FALSE(FindNext());

  // A date set on the handle stays: closing does not date the file again.
  int h = Open("C:\\DATA.ZEC", Access::kWrite);
  ASSERT_GE(h, 0);
  Write(h, "z", 1);
  ASSERT_TRUE(SetFileTime(h, 0, (1 << 5) | 1));
  Close(h);
  h = Open("C:\\DATA.ZEC", Access::kRead);
  uint16_t time = 1, date = 0;
  ASSERT_TRUE(GetFileTime(h, time, date));
  EXPECT_EQ(std::pair(time, date), std::pair(uint16_t{0}, uint16_t{(1 << 5) | 1}));
  Close(h);

  EXPECT_TRUE(Delete("C:\\DATA.ZEC"));
  EXPECT_EQ(Get("C:\\DATA.ZEC"), "<error 2>");
}

TEST_F(MemoryDrive, DirectoriesAndTheDriveRoot) {
  ASSERT_TRUE(MakeDir("C:\\SUB"));
  EXPECT_FALSE(MakeDir("C:\\SUB"));
  EXPECT_EQ(ExtendedError(), kAccessDenied);
  ASSERT_TRUE(ChangeDir("SUB"));
  EXPECT_EQ(CurrentDir(2), "SUB");
  Put("NOTE.TXT", "in sub");
  EXPECT_EQ(Get("C:\\SUB\\NOTE.TXT"), "in sub");
  EXPECT_EQ(Get("..\\..\\..\\SUB\\NOTE.TXT"), "in sub");  // ".." stops at the root

  FindData found;
  SetDta(&found);
  std::vector<std::string> names;
  for (bool more = FindFirst("*.*", kDirectory); more; more = FindNext())
    names.push_back(found.name);
  EXPECT_EQ(names, (std::vector<std::string>{".", "..", "NOTE.TXT"}));

  EXPECT_LT(Open("C:\\NONE\\NOTE.TXT", Access::kRead), 0);
  EXPECT_EQ(ExtendedError(), kPathNotFound);
  EXPECT_LT(Open("D:\\NOTE.TXT", Access::kRead), 0);
  EXPECT_EQ(ExtendedError(), kInvalidDrive);
}

}  // namespace
