// SPDX-License-Identifier: GPL-2.0-or-later
// Directory search: wildcards, attribute masks, "." and "..", several searches.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "host_dir.h"
#include "platform/dos.h"
#include "host/attach.h"
#include "platform/host.h"

namespace {

namespace fs = std::filesystem;
using namespace pc::dos;

class DosFind : public HostDirTest {
 protected:
  void SetUp() override {
    MakeTop("dos_find");
    host::Settings settings;
    settings.clock = host::Options::Clock::kVirtual;
    settings.drives[2] = top_;
    host::PowerOn(settings);
    Put("A.ZEC", "a");
    Put("b.zec", std::string(123, 'b'));
    Put("C.TXT", "");
    Put("NOEXT", "");
    Put("long.zecx", "");
    fs::create_directory(top_ + "/SUB.ZEC");
    fs::create_directory(top_ + "/DIR");
    Put("DIR/INNER.TXT", "");
    int h = Create("C:\\HID.ZEC", kHidden);
    Close(h);
    SetDta(&found_);
  }
  std::vector<std::string> All(const std::string& pattern, uint16_t mask) {
    std::vector<std::string> names;
    for (bool more = FindFirst(pattern, mask); more; more = FindNext())
      names.push_back(found_.name);
    EXPECT_EQ(ExtendedError(), kNoMoreFiles);
    return names;
  }

  FindData found_;
};

using Names = std::vector<std::string>;

struct FindCase {
  const char* pattern;
  uint16_t mask;
  Names names;
};

TEST_F(DosFind, PatternsAndMasksSelectEntries) {
  const FindCase cases[] = {
      {"C:\\*.ZEC", 0x00, {"A.ZEC", "B.ZEC"}},
      {"C:\\*.ZEC", 0x3F, {"A.ZEC", "B.ZEC", "HID.ZEC", "SUB.ZEC"}},
      {"C:\\*.ZEC", 0x10, {"A.ZEC", "B.ZEC", "SUB.ZEC"}},
      {"C:\\*.ZEC", 0x02, {"A.ZEC", "B.ZEC", "HID.ZEC"}},
      {"C:\\*.ZEC", 0x08, {}},
      {"C:\\*.*", 0x00, {"A.ZEC", "B.ZEC", "C.TXT", "NOEXT"}},
      {"C:\\*", 0x10, {"DIR", "NOEXT"}},
      {"C:\\?.*", 0x00, {"A.ZEC", "B.ZEC", "C.TXT"}},
      {"C:\\NO*", 0x00, {"NOEXT"}},
      {"C:\\N?XT", 0x00, {}},
      {"C:\\N?EXT", 0x00, {"NOEXT"}},
      {"c:\\b*.z?c", 0x00, {"B.ZEC"}},
      {"C:\\A.ZEC", 0x3F, {"A.ZEC"}},
      {"C:\\DIR\\*.*", 0x00, {"INNER.TXT"}},
      {"C:\\DIR\\*.*", 0x10, {".", "..", "INNER.TXT"}},
      {"DIR\\*.TXT", 0x3F, {"INNER.TXT"}},
  };
  for (const FindCase& c : cases)
    EXPECT_EQ(All(c.pattern, c.mask), c.names) << c.pattern << " mask " << c.mask;
}

TEST_F(DosFind, EntriesCarryAttributeAndSize) {
  ASSERT_TRUE(FindFirst("C:\\B.ZEC", 0x3F));
  EXPECT_EQ(found_.attribute, kArchive);
  EXPECT_EQ(found_.size, 123u);
  EXPECT_NE(found_.date, 0);
  ASSERT_TRUE(FindFirst("C:\\SUB.ZEC", 0x3F));
  EXPECT_EQ(found_.attribute, kDirectory);
  ASSERT_TRUE(FindFirst("C:\\HID.ZEC", 0x3F));
  EXPECT_EQ(found_.attribute, kHidden | kArchive);
}

TEST_F(DosFind, EachTransferAreaContinuesItsOwnSearch) {
  FindData other;
  ASSERT_TRUE(FindFirst("C:\\*.ZEC", 0));
  EXPECT_EQ(found_.name, "A.ZEC");
  SetDta(&other);
  ASSERT_TRUE(FindFirst("C:\\*.TXT", 0));
  EXPECT_EQ(other.name, "C.TXT");
  SetDta(&found_);
  ASSERT_TRUE(FindNext());
  EXPECT_EQ(found_.name, "B.ZEC");
  EXPECT_FALSE(FindNext());
  EXPECT_EQ(ExtendedError(), kNoMoreFiles);
  EXPECT_FALSE(FindNext());
  SetDta(&other);
  EXPECT_FALSE(FindNext());
  // A new search on the same area starts over.
  ASSERT_TRUE(FindFirst("C:\\*.ZEC", 0));
  ASSERT_TRUE(FindFirst("C:\\*.ZEC", 0));
  EXPECT_EQ(other.name, "A.ZEC");
}

// A search reads an entry's size and time from the host when it reaches it:
// a pipe is never listed, not even in place of a file of the same DOS name,
// and a file removed during the search is passed over.
TEST_F(DosFind, SearchesSkipPipesAndFilesGoneMeanwhile) {
  ASSERT_EQ(mkfifo((top_ + "/PIPE.ZEC").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo((top_ + "/B.ZEC").c_str(), 0600), 0);  // before b.zec in byte order
  Put("Z.ZEC", "zz");
  EXPECT_EQ(All("C:\\*.ZEC", 0), (Names{"A.ZEC", "B.ZEC", "Z.ZEC"}));
  ASSERT_TRUE(FindFirst("C:\\B*.ZEC", 0));
  EXPECT_EQ(found_.size, 123u) << "the file, not the pipe";

  ASSERT_TRUE(FindFirst("C:\\*.ZEC", 0));
  EXPECT_EQ(found_.name, "A.ZEC");
  fs::remove(top_ + "/b.zec");
  Put("Z.ZEC", "zzzz");
  ASSERT_TRUE(FindNext());
  EXPECT_EQ(found_.name, "Z.ZEC");
  EXPECT_EQ(found_.size, 4u);
  EXPECT_FALSE(FindNext());
  EXPECT_EQ(ExtendedError(), kNoMoreFiles);
}

TEST_F(DosFind, DriveRootOfAnEmptyDriveReportsNoMoreFiles) {
  char pattern[] = "/tmp/dos_find_empty_XXXXXX";
  std::string empty = mkdtemp(pattern);
  host::Settings settings;
  static_cast<pc::Config&>(settings) = pc::CurrentConfig();
  settings.clock = host::Options::Clock::kVirtual;
  settings.drives[0] = empty;
  host::PowerOn(settings);
  EXPECT_FALSE(FindFirst("A:\\*.*", 63));
  EXPECT_EQ(ExtendedError(), kNoMoreFiles);  // readable but empty
  EXPECT_FALSE(FindFirst("B:\\*.*", 63));
  EXPECT_EQ(ExtendedError(), kInvalidDrive);
  fs::remove_all(empty);
}

}  // namespace
