// SPDX-License-Identifier: GPL-2.0-or-later
// Powering the PC on: the program's memory and files are the machine's, and
// a power-on that fails leaves no machine behind.
#include "platform/machine.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/dos.h"
#include "platform/drive.h"
#include "platform/host.h"
#include "platform/memory.h"
#include "platform/pc.h"

namespace {

namespace dos = pc::dos;

pc::Attachments WithMemoryDrive() {
  pc::Attachments a;
  a.drives[2] = pc::dos::MakeMemoryDrive();
  return a;
}

// A file's bytes on the current machine.
std::string Contents(const char* path) {
  int h = dos::Open(path, dos::Access::kRead);
  if (h < 0) return "<missing>";
  std::string bytes(100, '\0');
  int n = dos::Read(h, bytes.data(), static_cast<int>(bytes.size()));
  dos::Close(h);
  bytes.resize(n > 0 ? n : 0);
  return bytes;
}

struct Counters {
  int calls;
  std::string name = "START";
};

// A part that writes a line while the machine goes: its file closes there.
struct Journal {
  dos::TextFile file;
  ~Journal() { file.WriteLn("LAST"); }
};

TEST(ProgramMemory, EachPowerOnGivesThePartsFreshAndAPartGoesWithItsMachine) {
  pc::Attachments a = WithMemoryDrive();
  pc::PowerOn(pc::Config{}, a);
  Counters& first = pc::ProgramMemory<Counters>();
  EXPECT_EQ(first.calls, 0);  // value-initialised
  EXPECT_EQ(first.name, "START");
  first.calls = 7;
  first.name = "CHANGED";
  EXPECT_EQ(&pc::ProgramMemory<Counters>(), &first);
  ASSERT_TRUE(pc::ProgramMemory<Journal>().file.OpenWrite("C:\\JOURNAL.TXT"));

  pc::PowerOn(pc::Config{}, a);  // the same drive, a new machine
  EXPECT_EQ(pc::ProgramMemory<Counters>().calls, 0);
  EXPECT_EQ(pc::ProgramMemory<Counters>().name, "START");
  EXPECT_FALSE(pc::ProgramMemory<Journal>().file.IsOpen());
  EXPECT_EQ(Contents("C:\\JOURNAL.TXT"), "LAST\r\n");
}

TEST(DosFiles, AFileOfAnEarlierMachineNeverReachesTheNextOnesFiles) {
  pc::Attachments a = WithMemoryDrive();
  pc::PowerOn(pc::Config{}, a);
  {
    dos::TextFile make;
    ASSERT_TRUE(make.OpenWrite("C:\\KEEP.TXT"));
    ASSERT_TRUE(make.WriteLn("KEPT"));
  }
  dos::TextFile oldText;
  dos::RecordFile oldRecords;
  ASSERT_TRUE(oldText.OpenWrite("C:\\OLD.TXT"));
  ASSERT_TRUE(oldRecords.Rewrite("C:\\OLD.DAT", 1));
  const int oldHandle = oldText.Handle();

  pc::PowerOn(pc::Config{}, a);
  dos::TextFile now;
  ASSERT_TRUE(now.OpenRead("C:\\KEEP.TXT"));
  ASSERT_EQ(now.Handle(), oldHandle);  // the new machine gives out the same number

  EXPECT_FALSE(oldText.IsOpen());
  EXPECT_EQ(oldText.Handle(), -1);
  EXPECT_FALSE(oldText.WriteLn("LOST"));
  EXPECT_FALSE(oldText.Close());
  const char byte = 'X';
  EXPECT_FALSE(oldRecords.WriteRecord(&byte));
  EXPECT_EQ(oldRecords.Handle(), -1);
  EXPECT_FALSE(oldRecords.Close());

  std::string line;
  ASSERT_TRUE(now.IsOpen());
  ASSERT_TRUE(now.ReadLine(line));
  EXPECT_EQ(line, "KEPT");
  now.Close();
  EXPECT_EQ(Contents("C:\\KEEP.TXT"), "KEPT\r\n");
  EXPECT_EQ(Contents("C:\\OLD.TXT"), "");
  EXPECT_EQ(Contents("C:\\OLD.DAT"), "");
}

// A functor whose copies throw: the machine's constructor copies the trace sink.
struct CopyThrows {
  CopyThrows() = default;
  CopyThrows(CopyThrows&&) = default;
  CopyThrows(const CopyThrows&) { throw std::runtime_error("no copy"); }
  void operator()(const std::string&) const {}
};

TEST(PowerOn, APowerOnThatFailsLeavesNoMachine) {
  pc::Attachments a = WithMemoryDrive();
  pc::PowerOn(pc::Config{}, a);
  dos::TextFile open;
  ASSERT_TRUE(open.OpenWrite("C:\\BEFORE.TXT"));
  ASSERT_TRUE(open.WriteLn("BEFORE"));

  pc::Attachments broken;
  broken.trace = CopyThrows{};
  EXPECT_THROW(pc::PowerOn(pc::Config{}, broken), std::runtime_error);
  EXPECT_EQ(pc::detail::current, nullptr);
  EXPECT_FALSE(open.IsOpen());

  // The next use finds a machine again, and the next power-on works.
  pc::Poke(0x1000, 0, 0x5A);
  EXPECT_EQ(pc::Peek(0x1000, 0), 0x5A);
  pc::PowerOn(pc::Config{}, a);
  EXPECT_EQ(pc::Peek(0x1000, 0), 0);
  EXPECT_EQ(Contents("C:\\BEFORE.TXT"), "BEFORE\r\n");  // closed when the old machine went
}

}  // namespace
