// SPDX-License-Identifier: GPL-2.0-or-later
// DOS files by handle, text and record files, file times, the heap and the clock.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "host_dir.h"
#include "platform/dos.h"
#include "host/attach.h"
#include "platform/host.h"
#include "support/pc.h"

namespace {

namespace fs = std::filesystem;
using namespace pc::dos;

using testing_support::ClockHost;

class DosFiles : public HostDirTest {
 protected:
  void SetUp() override {
    MakeTop("dos_files");
    settings_.clock = host::Options::Clock::kVirtual;
    settings_.drives[2] = top_;
    Apply();
  }
  void TearDown() override {
    pc::SetHost(nullptr);
    HostDirTest::TearDown();
  }
  void Apply() { host::PowerOn(settings_); }
  void MakeReadOnly(const std::string& rel) { fs::permissions(top_ + "/" + rel, fs::perms(0444)); }

  host::Settings settings_;
};

TEST_F(DosFiles, CreateReplacesAnExistingFile) {
  Put("data.zec", "an older and longer content");
  int h = Create("C:\\DATA.ZEC");
  ASSERT_GE(h, 0);
  EXPECT_EQ(Write(h, "new", 3), 3);
  EXPECT_TRUE(Close(h));
  EXPECT_EQ(Get("data.zec"), "new");  // the host's own name is kept
  EXPECT_FALSE(fs::exists(top_ + "/DATA.ZEC"));
}

TEST_F(DosFiles, AFileBeingReadIsNotReplacedUnderAnotherName) {
  fs::create_directory(top_ + "/sub");
  Put("sub/prog.exe", "the program");
  settings_.drives[3] = top_ + "/sub";  // D: is the same directory as C:\SUB
  Apply();
  int source = Open(R"(C:\SUB\PROG.EXE)", Access::kRead);
  ASSERT_GE(source, 0);
  for (const char* alias :
       {R"(D:\PROG.EXE)", R"(C:\SUB\.\PROG.EXE)", R"(C:\SUB\..\SUB\PROG.EXE)"}) {
    EXPECT_EQ(Create(alias), -1) << alias;
    EXPECT_EQ(ExtendedError(), kAccessDenied) << alias;
  }
  EXPECT_EQ(Get("sub/prog.exe"), "the program");
  EXPECT_TRUE(Close(source));
  int h = Create(R"(D:\PROG.EXE)");
  EXPECT_GE(h, 0);
  EXPECT_TRUE(Close(h));
}

TEST_F(DosFiles, ReadOnlyFilesCanOnlyBeRead) {
  Put("fixed.zec", "fixed");
  MakeReadOnly("fixed.zec");
  EXPECT_EQ(Create("C:\\FIXED.ZEC"), -1);
  EXPECT_EQ(ExtendedError(), kAccessDenied);
  EXPECT_EQ(Open("C:\\FIXED.ZEC", Access::kWrite), -1);
  EXPECT_EQ(ExtendedError(), kAccessDenied);
  EXPECT_FALSE(Delete("C:\\FIXED.ZEC"));
  EXPECT_EQ(ExtendedError(), kAccessDenied);
  int h = Open("C:\\FIXED.ZEC", Access::kRead);
  ASSERT_GE(h, 0);
  EXPECT_EQ(Write(h, "x", 1), -1);  // a handle opened for reading
  EXPECT_EQ(ExtendedError(), kAccessDenied);
  Close(h);
  EXPECT_EQ(Get("fixed.zec"), "fixed");
  FindData found;
  SetDta(&found);
  ASSERT_TRUE(FindFirst("C:\\FIXED.ZEC", 0));
  EXPECT_EQ(found.attribute, kReadOnly | kArchive);

  // Created read-only: the new handle still writes, later opens may not.
  h = Create("C:\\RO.TXT", kReadOnly);
  ASSERT_GE(h, 0);
  EXPECT_EQ(Write(h, "ro", 2), 2);
  Close(h);
  EXPECT_EQ(Open("C:\\RO.TXT", Access::kReadWrite), -1);
  EXPECT_EQ(Get("RO.TXT"), "ro");
}

TEST_F(DosFiles, ProgramsBecomeExecutableOnTheHost) {
  for (const char* name : {"PROG.EXE", "TOOL.COM", "DATA.TXT"}) {
    int h = Create(std::string("C:\\") + name);
    ASSERT_GE(h, 0);
    Close(h);
  }
  auto executable = [&](const char* name) {
    return (fs::status(top_ + "/" + name).permissions() & fs::perms::owner_exec) != fs::perms::none;
  };
  EXPECT_TRUE(executable("PROG.EXE"));
  EXPECT_TRUE(executable("TOOL.COM"));
  EXPECT_FALSE(executable("DATA.TXT"));
}

TEST_F(DosFiles, AtMostFifteenFilesAreOpen) {
  Put("f.txt", "x");
  std::vector<int> handles;
  for (int i = 0; i < 15; ++i) handles.push_back(Open("C:\\F.TXT", Access::kRead));
  EXPECT_EQ(handles.front(), 5);
  EXPECT_EQ(handles.back(), 19);
  EXPECT_EQ(Open("C:\\F.TXT", Access::kRead), -1);
  EXPECT_EQ(ExtendedError(), kTooManyOpenFiles);
  EXPECT_EQ(Create("C:\\G.TXT"), -1);
  EXPECT_FALSE(fs::exists(top_ + "/G.TXT"));
  EXPECT_TRUE(Close(handles[3]));
  EXPECT_EQ(Open("C:\\F.TXT", Access::kRead), handles[3]);
  EXPECT_FALSE(Close(handles[3] + 100));
  EXPECT_EQ(ExtendedError(), kInvalidHandle);
  char c;
  EXPECT_EQ(Read(4, &c, 1), -1);
}

TEST_F(DosFiles, SeekAndAnEmptyWriteCutTheFile) {
  int h = Create("C:\\CUT.TXT");
  ASSERT_EQ(Write(h, "0123456789", 10), 10);
  EXPECT_EQ(Seek(h, 4, 0), 4);
  EXPECT_EQ(Write(h, "", 0), 0);  // DOS: writing nothing sets the end here
  EXPECT_EQ(Seek(h, 0, 2), 4);
  Close(h);
  EXPECT_EQ(Get("CUT.TXT"), "0123");
}

TEST_F(DosFiles, AFullDiskTakesWhatFitsAndTheCloseMakesNoHalfFile) {
  int h = Create("C:\\BIG.DAT");
  ASSERT_GE(h, 0);
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  small.rlim_cur = 40;  // the host refuses bytes beyond 40 as a full disk would
  setrlimit(RLIMIT_FSIZE, &small);
  std::string data(100, 'd');
  int first = Write(h, data.data(), 100);
  int second = Write(h, data.data(), 100);
  setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_EQ(first, 40);
  EXPECT_EQ(second, 0);
  // A file cut short is not made: the close says so, and no half file is left.
  EXPECT_FALSE(Close(h));
  EXPECT_EQ(ExtendedError(), kWriteFault);
  EXPECT_FALSE(fs::exists(top_ + "/BIG.DAT"));
}

TEST_F(DosFiles, RecordsAreReadWhole) {
  std::string records(81 * 2, '\0');
  for (std::size_t i = 0; i < records.size(); ++i) records[i] = static_cast<char>(i * 7);
  RecordFile out;
  ASSERT_TRUE(out.Rewrite("C:\\TWO.ZEC", 81));
  EXPECT_TRUE(out.WriteRecord(records.data()));
  EXPECT_TRUE(out.WriteRecord(records.data() + 81));
  EXPECT_TRUE(out.Close());
  EXPECT_EQ(Get("TWO.ZEC"), records);

  Put("partial.zec", records.substr(0, 100));
  RecordFile in;
  ASSERT_TRUE(in.Reset("C:\\PARTIAL.ZEC", 81));
  char record[81];
  EXPECT_FALSE(in.Eof());
  EXPECT_TRUE(in.ReadRecord(record));
  EXPECT_EQ(std::string(record, 81), records.substr(0, 81));
  EXPECT_FALSE(in.Eof());
  EXPECT_FALSE(in.ReadRecord(record));  // only 19 bytes were left
  EXPECT_TRUE(in.Eof());
  in.Close();

  Put("short.zec", std::string(80, 'x'));
  ASSERT_TRUE(in.Reset("C:\\SHORT.ZEC", 81));
  EXPECT_FALSE(in.ReadRecord(record));
  EXPECT_FALSE(in.Reset("C:\\NONE.ZEC", 81));
  EXPECT_EQ(ExtendedError(), kFileNotFound);
}

struct LinesCase {
  std::string content;
  std::vector<std::string> lines;
};

TEST_F(DosFiles, TextLinesEndAtLineEndsCtrlZAndTheEnd) {
  const std::string longLine(5000, 'L');  // longer than one read
  const LinesCase cases[] = {
      {"A\r\nB\r\n", {"A", "B"}},
      {"A\nB", {"A", "B"}},
      {"A\r\n\r\nB\x1A"
       "C\r\nD",
       {"A", "", "B"}},
      {"\x1A"
       "A\r\n",
       {}},
      {"", {}},
      {"A\r", {"A"}},
      {"A\rB\r\n", {"A\rB"}},
      {longLine + "\r\nE", {longLine, "E"}},
  };
  for (const LinesCase& c : cases) {
    Put("text.doc", c.content);
    TextFile file;
    ASSERT_TRUE(file.OpenRead("C:\\TEXT.DOC"));
    std::vector<std::string> lines;
    std::string line;
    while (!file.Eof()) {
      ASSERT_TRUE(file.ReadLine(line));
      lines.push_back(line);
    }
    EXPECT_FALSE(file.ReadLine(line));
    EXPECT_EQ(lines, c.lines) << c.content.substr(0, 20);
    EXPECT_TRUE(file.Close());
  }
}

// Lines cut to their first characters, and lines read on in parts, see the
// same characters as whole lines, also where a CR LF straddles two reads.
TEST_F(DosFiles, TextLinesCutOrInPartsKeepTheirCharacters) {
  const std::string big(65535, 'B');
  // The third line's CR is the last byte of the first read, its LF the first of the next.
  const std::string content = "kurz\r\n" + std::string(100, 'L') + "\r\n" + big.substr(108) +
                              "\r\nX\rY\r\n" + big + "\r\nZ";
  Put("text.doc", content);
  std::vector<std::string> whole;
  {
    TextFile file;
    ASSERT_TRUE(file.OpenRead("C:\\TEXT.DOC"));
    for (std::string line; file.ReadLine(line);) whole.push_back(line);
  }
  ASSERT_EQ(whole.size(), 6u);
  EXPECT_EQ(whole[3], "X\rY");
  EXPECT_EQ(whole[4], big);
  for (std::size_t keep : {std::size_t{0}, std::size_t{1}, std::size_t{80}, std::size_t{70000}}) {
    SCOPED_TRACE(keep);
    TextFile file;
    ASSERT_TRUE(file.OpenRead("C:\\TEXT.DOC"));
    std::vector<std::string> cut;
    for (std::string line; file.ReadLine(line, keep);) cut.push_back(line);
    ASSERT_EQ(cut.size(), whole.size());
    for (std::size_t i = 0; i < cut.size(); ++i) EXPECT_EQ(cut[i], whole[i].substr(0, keep)) << i;
  }
  for (std::size_t most : {std::size_t{1}, std::size_t{3}, std::size_t{4096}}) {
    SCOPED_TRACE(most);
    TextFile file;
    ASSERT_TRUE(file.OpenRead("C:\\TEXT.DOC"));
    std::vector<std::string> joined(1);
    std::string part;
    for (bool ended = false; file.ReadPart(part, most, ended);) {
      EXPECT_LE(part.size(), most);
      joined.back() += part;
      if (ended) joined.emplace_back();
    }
    joined.pop_back();
    EXPECT_EQ(joined, whole);
  }
}

TEST_F(DosFiles, TextWritesGoThroughAtOnce) {
  TextFile file;
  ASSERT_TRUE(file.OpenWrite("C:\\OUT.TXT"));
  // Each write reaches the file at once: DOS's position moves with it. The
  // host sees the new file only when it is complete, at its close.
  EXPECT_TRUE(file.Write("X"));
  EXPECT_EQ(Seek(file.Handle(), 0, 1), 1);
  EXPECT_TRUE(file.WriteLn("Y"));
  EXPECT_TRUE(file.WriteLn());
  EXPECT_TRUE(file.Write(""));
  EXPECT_EQ(Seek(file.Handle(), 0, 1), 6);
  EXPECT_FALSE(fs::exists(top_ + "/OUT.TXT"));
  EXPECT_TRUE(file.Close());
  EXPECT_EQ(Get("OUT.TXT"), "XY\r\n\r\n");
  EXPECT_FALSE(file.Write("Z"));
  EXPECT_FALSE(file.OpenWrite("C:\\NODIR\\OUT.TXT"));
  EXPECT_EQ(ExtendedError(), kPathNotFound);
}

TEST_F(DosFiles, FileTimesRoundTripInTwoSecondSteps) {
  const uint16_t date = ((2023 - 1980) << 9) | (11 << 5) | 24;  // 24 Nov 2023
  const uint16_t time = (13 << 11) | (45 << 5) | 15;            // 13:45:30
  int h = Create("C:\\STAMP.TXT");
  ASSERT_GE(h, 0);
  Write(h, "x", 1);
  ASSERT_TRUE(SetFileTime(h, time, date));
  Close(h);
  h = Open("C:\\STAMP.TXT", Access::kRead);
  uint16_t t = 0, d = 0;
  ASSERT_TRUE(GetFileTime(h, t, d));
  EXPECT_EQ(t, time);
  EXPECT_EQ(d, date);
  Close(h);

  struct stat st {};
  ASSERT_EQ(stat((top_ + "/STAMP.TXT").c_str(), &st), 0);
  tm local{};
  localtime_r(&st.st_mtime, &local);
  EXPECT_EQ(local.tm_year + 1900, 2023);
  EXPECT_EQ(local.tm_hour, 13);
  EXPECT_EQ(local.tm_sec, 30);

  // A host time on an odd second shows as the even second below it.
  timespec times[2] = {{st.st_mtime + 1, 0}, {st.st_mtime + 1, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, (top_ + "/STAMP.TXT").c_str(), times, 0), 0);
  h = Open("C:\\STAMP.TXT", Access::kRead);
  ASSERT_TRUE(GetFileTime(h, t, d));
  EXPECT_EQ(t, time);
  Close(h);
}

TEST_F(DosFiles, HeapCountsBlocksInEightByteUnits) {
  settings_.heap = 1000;
  Apply();
  EXPECT_EQ(MemAvail(), 1000);
  void* a = GetMem(10);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(MemAvail(), 984);
  EXPECT_EQ(GetMem(985), nullptr);
  EXPECT_EQ(MemAvail(), 984);
  void* b = GetMem(984);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(MemAvail(), 0);
  FreeMem(a, 10);
  FreeMem(b, 984);
  EXPECT_EQ(MemAvail(), 1000);
}

TEST_F(DosFiles, DateAndTimeRunOnThePcClock) {
  ClockHost host;
  pc::SetHost(&host);
  settings_.year = 2024;
  settings_.month = 2;
  settings_.day = 29;
  Apply();
  Date d = GetDate();
  EXPECT_EQ(d.year, 2024);
  EXPECT_EQ(d.month, 2);
  EXPECT_EQ(d.day, 29);
  EXPECT_EQ(d.dayOfWeek, 4);  // a Thursday
  Time t = GetTime();
  EXPECT_EQ(t.hour * 3600 + t.minute * 60 + t.second, 0);

  host.millis = (24 * 3600 + 3600 + 60 + 1) * 1000ull + 370;
  d = GetDate();
  EXPECT_EQ(d.month, 3);
  EXPECT_EQ(d.day, 1);
  EXPECT_EQ(d.dayOfWeek, 5);
  t = GetTime();
  EXPECT_EQ(t.hour, 1);
  EXPECT_EQ(t.minute, 1);
  EXPECT_EQ(t.second, 1);
  EXPECT_EQ(t.hundredths, 37);
}

}  // namespace
