// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/headless/headless.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/bios.h"
#include "host/attach.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/memory.h"
#include "platform/mouse_host.h"
#include "support/headless.h"

namespace {

using testing_support::Image;
using testing_support::ReadJson;
using testing_support::ReadJsonLines;
using testing_support::ReadPng;
using testing_support::RunHeadless;
using testing_support::TempDir;

const std::string kProbe = std::string(TEST_BIN_DIR) + "/fixtures/pcprobe";

// The probe's log lines, without their clock readings.
std::vector<std::string> Log(const nlohmann::json& screen) {
  std::vector<std::string> lines;
  for (size_t r = 1; r < screen["rows"].size(); ++r) {
    std::string row = screen["rows"][r];
    size_t t = row.find(" T=");
    if (t == std::string::npos) break;
    lines.push_back(row.substr(0, t));
  }
  return lines;
}

// The clock reading of log line `n`.
long LogTime(const nlohmann::json& screen, int n) {
  std::string row = screen["rows"][n + 1];
  return std::stol(row.substr(row.find(" T=") + 3));
}

class HeadlessTest : public testing::Test {
 protected:
  void SetUp() override { dir_ = TempDir("headless"); }
  std::string Path(const std::string& name) { return dir_ + "/" + name; }
  std::string dir_;
};

TEST_F(HeadlessTest, KeysAndClicksArriveOneStepAtATime) {
  auto r = RunHeadless(kProbe,
                       "# comment\n"
                       "\n"
                       "key a\n"
                       "keys f b c d\n"  // the probe reads f and b, then drops the rest
                       "key Up\n"
                       "key ä\n"
                       "click 10 20\n"
                       "click 30 40\n"  // only after the first release has been read
                       "rclick\n"
                       "wait 300\n"
                       "key x\n"
                       "screen " +
                           Path("s.json") +
                           "\n"
                           "key q\n",
                       {{"RETROPC_TRACE", Path("t.jsonl")}, {"RETROPC_STATE", Path("st.json")}});
  ASSERT_EQ(r.status, 7) << r.err;
  auto screen = ReadJson(Path("s.json"));
  ASSERT_FALSE(screen.is_null());
  EXPECT_EQ(screen["rows"][0], "PCPROBE" + std::string(73, ' '));
  std::vector<std::string> expected = {"KEY 97",        "KEY 102",        "NEXT 98",
                                       "EXT 72",        "KEY 132",        "CLICK 1 10 20",
                                       "CLICK 1 30 40", "RCLICK 1 30 40", "KEY 120"};
  EXPECT_EQ(Log(screen), expected);
  EXPECT_GE(LogTime(screen, 8), LogTime(screen, 7) + 300);

  auto trace = ReadJsonLines(Path("t.jsonl"));
  ASSERT_FALSE(trace.empty());
  EXPECT_EQ(trace.back(), nlohmann::json::parse(R"({"op": "exit", "code": 7})"));
  auto state = ReadJson(Path("st.json"));
  EXPECT_EQ(state["exitCode"], 7);
}

TEST_F(HeadlessTest, ScriptRunningOutSwitchesThePcOff) {
  auto r = RunHeadless(kProbe, "move 700 100\nkey Up\n",
                       {{"RETROPC_STATE", Path("st.json")}, {"RETROPC_SCREEN", Path("s.json")}});
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.err.find("input script ended"), std::string::npos) << r.err;
  auto state = ReadJson(Path("st.json"));
  ASSERT_FALSE(state.is_null());
  EXPECT_TRUE(state["exitCode"].is_null());
  EXPECT_EQ(state["mode"], "text");
  EXPECT_EQ(state["mouse"]["x"], 639);  // kept inside the range
  EXPECT_EQ(state["mouse"]["y"], 100);
  EXPECT_EQ(state["mouse"]["visible"], true);
  EXPECT_EQ(state["mouse"]["range"], nlohmann::json::parse("[0, 0, 639, 479]"));
  EXPECT_EQ(state["keyboardBuffered"], 0);
  EXPECT_EQ(state["drive"], "C:");
  EXPECT_EQ(state["dir"], "C:\\");
  EXPECT_EQ(state["palette"].size(), 16u);
  EXPECT_EQ(state["palette"][14], nlohmann::json::parse("[63, 63, 21]"));
  auto screen = ReadJson(Path("s.json"));
  ASSERT_EQ(screen["rows"].size(), 25u);
  ASSERT_EQ(screen["attrs"].size(), 25u);
  std::string grey;
  for (int c = 0; c < 80; ++c) grey += "07";
  EXPECT_EQ(screen["attrs"][24], grey);
  EXPECT_EQ(Log(screen), std::vector<std::string>{"EXT 72"});
  EXPECT_EQ(screen["cursor"], nlohmann::json::parse(R"({"col": 1, "row": 3, "visible": true})"));

  // A key the program never reads ends the script as well.
  r = RunHeadless(kProbe, "key m\nkey a\n");
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.err.find("input script ended"), std::string::npos) << r.err;
}

TEST_F(HeadlessTest, ShotsShowThePictureWithoutThePointer) {
  auto r = RunHeadless(kProbe, "shot " + Path("text.png") + "\nkey g\nshot " + Path("vga.png") +
                                   "\nstate " + Path("st.json") + "\nkey q\n");
  ASSERT_EQ(r.status, 7) << r.err;
  Image text, vga;
  ASSERT_TRUE(ReadPng(Path("text.png"), text));
  EXPECT_EQ(text.width, 720);
  EXPECT_EQ(text.height, 400);
  int lit = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 9; ++x) lit += text.At(x, y) == 0xAAAAAA;
  EXPECT_GT(lit, 10);  // the P of PCPROBE in light grey

  ASSERT_TRUE(ReadPng(Path("vga.png"), vga));
  EXPECT_EQ(vga.width, 640);
  EXPECT_EQ(vga.height, 480);
  EXPECT_EQ(vga.At(10, 10), 0xFFFF55u);
  auto state = ReadJson(Path("st.json"));
  EXPECT_EQ(state["mode"], "graphics");
  ASSERT_EQ(state["mouse"]["visible"], true);
  for (int y = 240; y < 256; ++y)
    for (int x = 320; x < 332; ++x) ASSERT_EQ(vga.At(x, y), 0u) << x << "," << y;
}

TEST_F(HeadlessTest, OutputsThatCannotBeWrittenAreReportedAndLeaveNoFile) {
  std::filesystem::create_directory(Path("taken"));
  const std::string shot = Path("missing/a.png"), screen = Path("missing/s.json"),
                    state = Path("taken"), meaning = Path("missing/m.json"),
                    announcements = Path("missing/a.jsonl");
  auto r = RunHeadless(kProbe,
                       "shot " + shot + "\nscreen " + screen + "\nstate " + state + "\nsemantics " +
                           meaning + "\nkey q\n",
                       {{"RETROPC_SEMANTICS", announcements}});
  EXPECT_EQ(r.status, 7) << r.err;  // the run goes on
  for (const std::string& line :
       {"shot " + shot + ": cannot write", "screen " + screen + ": cannot write",
        "state " + state + ": cannot write", "semantics " + meaning + ": cannot write",
        "RETROPC_SEMANTICS: cannot write " + announcements})
    EXPECT_NE(r.err.find(line), std::string::npos) << line << "\n" << r.err;
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(dir_))
    left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"taken"});
  EXPECT_TRUE(std::filesystem::is_empty(Path("taken")));
}

// The host's outputs replace only files: a device node, a FIFO and the
// process's own output are written in place and stay what they are, a
// symbolic link leads to the file it names, and a FIFO nobody reads fails at
// once instead of holding the run.
TEST_F(HeadlessTest, OutputsOnDevicesFifosAndLinksAreWrittenInPlace) {
  // Nodes of the test's own, as the system's /dev/null and /dev/full are.
  if (mknod(Path("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0 ||
      mknod(Path("full").c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0)
    GTEST_SKIP() << "cannot make device nodes: " << std::strerror(errno);
  ASSERT_EQ(mkfifo(Path("read").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo(Path("nobody").c_str(), 0600), 0);
  int reader = open(Path("read").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  std::filesystem::create_directory(Path("real"));
  std::filesystem::create_symlink("real/screen.json", Path("link.json"));
  std::filesystem::create_symlink("made.png", Path("dangling.png"));
  auto r = RunHeadless(kProbe,
                       "state " + Path("full") + "\nscreen " + Path("link.json") + "\nshot " +
                           Path("dangling.png") + "\nsemantics " + Path("nobody") + "\nkey q\n",
                       {{"RETROPC_STATE", Path("null")},
                        {"RETROPC_SCREEN", "/proc/self/fd/1"},
                        {"RETROPC_TRACE", Path("read")}});
  EXPECT_EQ(r.status, 7) << r.err;
  std::string traced(1 << 16, '\0');
  ssize_t got = read(reader, traced.data(), traced.size());
  close(reader);
  traced.resize(got > 0 ? static_cast<size_t>(got) : 0);
  EXPECT_NE(traced.find("{\"op\": \"exit\", \"code\": 7}"), std::string::npos) << traced;
  EXPECT_NE(r.out.find("\"rows\": ["), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("state " + Path("full") + ": cannot write"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("semantics " + Path("nobody") + ": cannot write"), std::string::npos)
      << r.err;
  for (const char* node : {"null", "full"})
    EXPECT_TRUE(std::filesystem::is_character_file(Path(node))) << node;
  for (const char* node : {"read", "nobody"})
    EXPECT_TRUE(std::filesystem::is_fifo(Path(node))) << node;
  EXPECT_TRUE(std::filesystem::is_symlink(Path("link.json")));
  EXPECT_FALSE(ReadJson(Path("real/screen.json")).is_null());
  EXPECT_TRUE(std::filesystem::is_symlink(Path("dangling.png")));
  Image made;
  EXPECT_TRUE(ReadPng(Path("made.png"), made));
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_))
    EXPECT_EQ(entry.path().string().find(".tmp."), std::string::npos) << entry.path();
}

// The trace and the announcements never wait for a reader: a FIFO nobody
// reads ends the start with status 1 and says so.
TEST_F(HeadlessTest, ALineFileNobodyReadsEndsTheStart) {
  ASSERT_EQ(mkfifo(Path("nobody").c_str(), 0600), 0);
  for (const char* setting : {"RETROPC_TRACE", "RETROPC_SEMANTICS"}) {
    auto r = RunHeadless(kProbe, "key q\n", {{setting, Path("nobody")}});
    EXPECT_EQ(r.status, 1) << setting;
    EXPECT_EQ(r.err, std::string(setting) + ": nobody reads " + Path("nobody") + "\n");
    EXPECT_TRUE(std::filesystem::is_fifo(Path("nobody")));
  }
}

TEST_F(HeadlessTest, AnUnreadableStepEndsWithItsLineNumber) {
  auto r = RunHeadless(kProbe, "key a\n\nkey Hyper\nkey q\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("input script line 3"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
}

TEST_F(HeadlessTest, ABadSettingEndsWithStatusOne) {
  auto r = RunHeadless(kProbe, "key q\n", {{"RETROPC_HEAP", "x1"}, {"RETROPC_LPT1", "none"}});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("RETROPC_HEAP"), std::string::npos) << r.err;
}

TEST(ScriptTest, BadStepsAreRefused) {
  const char* bad[] = {
      "key",      "key Hyper",   "key F13",      "key Ctrl-1", "keys",    "move 1",
      "move a b", "click 1 2 3", "press middle", "release",    "wait -5", "wait x",
      "shot",     "jump 1 2",    "type \x01",    "semantics",
  };
  host::Settings s;
  for (const char* line : bad) {
    std::string error;
    EXPECT_EQ(MakeTestHost(s, std::string("key a\n") + line + "\n", error), nullptr) << line;
    EXPECT_EQ(error.rfind("input script line 2: ", 0), 0u) << line << ": " << error;
  }
}

TEST(ScriptTest, AScriptThatCannotBeReadIsRefused) {
  std::string dir = TempDir("unreadable");
  for (const std::string& path : {dir + "/missing.txt", dir}) {
    host::Settings s;
    s.input = path;
    std::string error;
    EXPECT_EQ(MakeHeadlessHost(s, error), nullptr) << path;
    EXPECT_EQ(error, "input script " + path + ": cannot be read");
  }
}

class InProcessTest : public testing::Test {
 protected:
  void Start(std::string_view script) {
    host::Settings s;
    s.clock = host::Options::Clock::kVirtual;
    host::PowerOn(s);
    std::string error;
    host_ = MakeTestHost(s, script, error);
    ASSERT_NE(host_, nullptr) << error;
    pc::SetHost(host_.get());
  }
  void TearDown() override { pc::SetHost(nullptr); }
  std::unique_ptr<pc::Host> host_;
};

TEST_F(InProcessTest, KeysAreTranslatedUnderTheCurrentStatusByte) {
  Start("type Hä \nkey F1\nkey Ctrl-S\nkey KP8\nkey KP8\nkey KPEnter\nkey Space\nkey  \n");
  EXPECT_EQ(pc::bios::ReadKey(), 0x2348);
  EXPECT_EQ(pc::bios::ReadKey(), 0x2884);
  EXPECT_EQ(pc::bios::ReadKey(), 0x3920);
  EXPECT_EQ(pc::bios::ReadKey(), 0x3B00);
  EXPECT_EQ(pc::bios::ReadKey(), 0x1F13);
  EXPECT_EQ(pc::bios::ReadKey(), 0x4800);  // Num Lock off
  pc::Poke(pc::kBiosDataSegment, pc::kKeyboardStatus, 0x20);
  EXPECT_EQ(pc::bios::ReadKey(), 0x4838);
  EXPECT_EQ(pc::bios::ReadKey(), 0x1C0D);
  EXPECT_EQ(pc::bios::ReadKey(), 0x3920);
  EXPECT_EQ(pc::bios::ReadKey(), 0x3920);
  EXPECT_THROW(pc::bios::ReadKey(), ScriptEnded);
}

TEST_F(InProcessTest, StepsWaitForTheProgram) {
  Start("keys a b\nclick 5 6\nwait 1000\nkey c\n");
  pc::mouse::Regs r;
  pc::mouse::Int33(r);
  EXPECT_TRUE(pc::bios::KeyAvailable());
  // While keys are buffered the program is not waiting: nothing more arrives.
  for (int i = 0; i < 10; ++i) pc::bios::KeyAvailable();
  EXPECT_EQ(pc::keyboard::Buffered(), 2);
  pc::bios::ReadKey();
  pc::bios::ReadKey();
  EXPECT_FALSE(pc::bios::KeyAvailable());                 // the click comes
  for (int i = 0; i < 10; ++i) pc::bios::KeyAvailable();  // its release is unread
  EXPECT_TRUE(pc::mouse::ReleasesUnread());
  r = {6, 0, 0, 0};
  pc::mouse::Int33(r);
  EXPECT_EQ(r.bx, 1);
  uint64_t start = host_->Millis();
  EXPECT_EQ(pc::bios::ReadKey(), 0x2E63);
  EXPECT_GE(host_->Millis(), start + 1000);
}

// After a click the program tests its rectangles with position queries; the
// next step must not move the pointer under them.
TEST_F(InProcessTest, PositionQueriesAfterAClickTakeNoStep) {
  Start("click 20 40\nclick 300 200\n");
  pc::mouse::Regs r;
  pc::mouse::Int33(r);
  pc::bios::KeyAvailable();
  r = {6, 0, 0, 0};
  pc::mouse::Int33(r);
  ASSERT_EQ(r.bx, 1);
  for (int i = 0; i < 100; ++i) {
    r = {3, 0, 0, 0};
    pc::mouse::Int33(r);
    ASSERT_EQ(r.cx, 20);
  }
  pc::bios::KeyAvailable();
  r = {3, 0, 0, 0};
  pc::mouse::Int33(r);
  EXPECT_EQ(r.cx, 300);
}

TEST_F(InProcessTest, AProgramAskingOnlyTheMouseStillGetsItsSteps) {
  Start("move 100 50\n");
  pc::mouse::Regs r;
  pc::mouse::Int33(r);
  int polls = 0;
  do {
    r = {3, 0, 0, 0};
    pc::mouse::Int33(r);
  } while (r.cx != 100 && ++polls < 100000);
  EXPECT_EQ(r.dx, 50);
  auto pollForever = [] {
    for (;;) {
      pc::mouse::Regs q{3, 0, 0, 0};
      pc::mouse::Int33(q);
    }
  };
  EXPECT_THROW(pollForever(), ScriptEnded);
}

TEST_F(InProcessTest, AProgramThatNeverTakesItsInputUpDoesNotHang) {
  Start("rclick\nkey a\n");
  pc::mouse::Regs r;
  pc::mouse::Int33(r);
  auto readLeftOnly = [] {
    for (;;) {
      pc::bios::KeyAvailable();
      pc::mouse::Regs q{6, 0, 0, 0};
      pc::mouse::Int33(q);
    }
  };
  EXPECT_THROW(readLeftOnly(), ScriptEnded);
  EXPECT_TRUE(pc::keyboard::BufferEmpty());  // the key never came
}

// A line editor reads only the keyboard; the release of a click it never
// reads must not keep the next keys from it, and stays for the event reader.
TEST_F(InProcessTest, AReleaseALineEditorNeverReadsHoldsNoKeyUp) {
  Start("click 200 300\nkey a\nkey Esc\n");
  pc::mouse::Regs r;
  pc::mouse::Int33(r);
  EXPECT_EQ(pc::bios::ReadKey(), 0x1E61);
  EXPECT_TRUE(pc::mouse::ReleasesUnread());
  EXPECT_EQ(pc::bios::ReadKey(), 0x011B);
  r = {6, 0, 0, 0};
  pc::mouse::Int33(r);
  EXPECT_EQ(r.bx, 1);
  EXPECT_EQ(r.cx, 200);
  EXPECT_EQ(r.dx, 300);
}

}  // namespace
