// SPDX-License-Identifier: GPL-2.0-or-later
// ZECHOMAT on a sixel terminal: the sixel images it sends, painted, equal
// the headless shot (at sixel's colour precision, the pointer aside); a
// click reported by the terminal opens the icon's window; the picture goes
// again only where it changed; the terminal is given back at the end.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/png/png.h"
#include "support/headless.h"
#include "terminal/fake_terminal.h"

namespace {

namespace ts = testing_support;
namespace t = host::terminal;

struct Box {
  int x, y, w, h;
  bool Has(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

// Where the painted canvas differs from the shot, outside `skip`; empty when nowhere.
// Whether `out` holds a sixel image (a DCS that is no question).
bool HasSixel(const std::string& out) {
  for (size_t at = 0; (at = out.find("\x1bP", at)) != std::string::npos; at += 2)
    if (out.compare(at + 2, 2, "$q") != 0) return true;
  return false;
}

std::string Difference(const ts::SixelCanvas& c, const ts::Image& shot, Box skip) {
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      if (skip.Has(x, y)) continue;
      uint32_t want = shot.At(x, y), got = c.At(x, y);
      uint32_t exact = 0;
      for (int s : {16, 8, 0})
        exact |= uint32_t(t::FromSixelPercent(t::SixelPercent((want >> s) & 0xFF))) << s;
      if (got != exact) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "pixel %d,%d is %08x, want %06x", x, y, got, exact);
        return buf;
      }
    }
  return "";
}

// The painted canvas as a PNG beside the shots, for a look after a failure.
void Keep(const ts::SixelCanvas& c, const std::string& path) {
  pc::vga::Frame f;
  f.width = 640;
  f.height = 480;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) f.pixels.push_back(c.At(x, y) & 0xFFFFFF);
  std::string error;
  host::WritePng(path, f, error);
}

TEST(TerminalSixel, ZechomatsPictureAndAClickAsTheHeadlessShots) {
  struct Case {
    const char* name;
    bool pixels;
  };
  for (const Case& c : {Case{"cells", false}, Case{"pixels", true}}) {
    SCOPED_TRACE(c.name);
    std::string dir = ts::TempDir(std::string("sixel_") + c.name);
    // INFO's icon, at the centre of the cell (18, 2) of 8 x 16 pixels.
    const int x = 18 * 8 + 4, y = 2 * 16 + 8;
    ts::RunResult h = ts::RunHeadless(
        std::string(DISK_DIR) + "/ZECHOMAT.EXE",
        "move " + std::to_string(x) + " " + std::to_string(y) + "\nwait 100\nshot " + dir +
            "/main.png\nclick\nwait 100\nshot " + dir + "/info.png\nstate " + dir + "/info.json\n",
        {{"RETROPC_LPT1", "none"}, {"RETROPC_DATE", "2024-05-01"}});
    ASSERT_EQ(h.status, 3) << h.err;
    ts::Image main, info;
    ASSERT_TRUE(ts::ReadPng(dir + "/main.png", main));
    ASSERT_TRUE(ts::ReadPng(dir + "/info.png", info));

    ts::FakeTerminalOptions o;
    o.sgrPixels = c.pixels;
    ts::FakeTerminal term(std::string(DISK_DIR) + "/ZECHOMAT.EXE",
                          {"RETROPC_DISPLAY=terminal", "RETROPC_LPT1=none",
                           "RETROPC_DATE=2024-05-01", "TERM=xterm-256color"},
                          o);
    ASSERT_TRUE(term.Started());
    auto move = [&] {
      if (c.pixels)
        term.Send("\x1b[<35;" + std::to_string(x + 1) + ";" + std::to_string(y + 1) + "M");
      else
        term.Move(19, 3);
    };
    Box pointer{x, y, 11, 19};
    std::string diff;
    ASSERT_TRUE(term.WaitFor([&] {
      move();
      diff = Difference(term.Canvas(), main, pointer);
      return diff.empty();
    })) << diff;
    size_t before = term.Output().size();
    if (c.pixels) {
      std::string at = std::to_string(x + 1) + ";" + std::to_string(y + 1);
      term.Send("\x1b[<0;" + at + "M\x1b[<0;" + at + "m");
    } else {
      term.Click(19, 3);
    }
    // The window's range has put the pointer into the window.
    nlohmann::json state = ts::ReadJson(dir + "/info.json");
    Box moved{state["mouse"]["x"], state["mouse"]["y"], 11, 19};
    EXPECT_TRUE(term.WaitFor([&] {
      diff = Difference(term.Canvas(), info, moved);
      return diff.empty();
    })) << diff;
    if (HasFailure()) Keep(term.Canvas(), dir + "/info-terminal.png");
    // The window went as the bands of cell rows it covers, not as the whole picture.
    EXPECT_LT(term.Output().size() - before, 200000u);

    term.Send("\x1b");  // Esc closes the window
    kill(term.Pid(), SIGTERM);
    EXPECT_EQ(term.Wait(), 128 + SIGTERM);
    const std::string& out = term.Output();
    EXPECT_NE(out.rfind("\x1b[?1049l"), std::string::npos);
    EXPECT_GT(out.rfind("\x1b[?1000l"), out.rfind("\x1bP"));
  }
}

// The kitty graphics protocol's images of a byte stream, painted at the
// cell the cursor was placed at: 24-bit RGB, zlib-compressed, in chunks.
std::vector<uint32_t> PaintKitty(const std::string& s, int cw, int ch, int& images) {
  std::vector<uint32_t> canvas(640 * 480, ts::kUnpainted);
  int row = 1, w = 0, h = 0;
  std::string payload;
  images = 0;
  auto decode64 = [](const std::string& in) {
    static const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    int bits = 0, value = 0;
    for (char c : in) {
      const char* at = std::strchr(table, c);
      if (c == '=' || !at || !c) continue;
      value = (value << 6) | int(at - table);
      bits += 6;
      if (bits >= 8) {
        bits -= 8;
        out += char((value >> bits) & 0xFF);
      }
    }
    return out;
  };
  for (size_t i = 0; i + 2 < s.size(); ++i) {
    if (s[i] != 0x1B) continue;
    if (s[i + 1] == '[') {
      size_t k = i + 2;
      int a = ts::SixelNumber(s, k);
      if (k < s.size() && s[k] == ';') {
        ++k;
        ts::SixelNumber(s, k);
        if (k < s.size() && s[k] == 'H') row = a;
      }
    } else if (s[i + 1] == '_' && s[i + 2] == 'G') {
      size_t semi = s.find(';', i), end = s.find("\x1b\\", i);
      if (end == std::string::npos) break;
      std::string keys = s.substr(i + 3, (semi < end ? semi : end) - i - 3);
      if (keys.find("a=T") != std::string::npos) {
        w = std::stoi(keys.substr(keys.find("s=") + 2));
        h = std::stoi(keys.substr(keys.find("v=") + 2));
        payload.clear();
      }
      if (keys.find("a=d") == std::string::npos && semi < end)
        payload += s.substr(semi + 1, end - semi - 1);
      if (keys.find("m=0") != std::string::npos && w > 0) {
        std::string packed = decode64(payload);
        std::vector<unsigned char> rgb(size_t(w) * h * 3);
        uLongf n = rgb.size();
        if (uncompress(rgb.data(), &n, reinterpret_cast<const Bytef*>(packed.data()),
                       packed.size()) == Z_OK)
          for (int y = 0; y < h; ++y)
            for (int x = 0; x < w && x < 640; ++x) {
              int py = (row - 1) * ch + y;
              size_t at = (size_t(y) * w + x) * 3;
              if (py < 480)
                canvas[size_t(py) * 640 + x] =
                    (uint32_t(rgb[at]) << 16) | (uint32_t(rgb[at + 1]) << 8) | rgb[at + 2];
            }
        ++images;
        w = 0;
      }
      i = end;
    }
  }
  (void)cw;
  return canvas;
}

// A kitty terminal (no sixel): the picture as kitty images of cell rows,
// exact in its colours; a move of the pointer sends only the rows it crosses.
TEST(TerminalKitty, ZechomatsPictureAsTheHeadlessShot) {
  std::string dir = ts::TempDir("kitty");
  ts::RunResult h =
      ts::RunHeadless(std::string(DISK_DIR) + "/ZECHOMAT.EXE",
                      "wait 100\nshot " + dir + "/main.png\nstate " + dir + "/main.json\n",
                      {{"RETROPC_LPT1", "none"}, {"RETROPC_DATE", "2024-05-01"}});
  ASSERT_EQ(h.status, 3) << h.err;
  ts::Image main;
  ASSERT_TRUE(ts::ReadPng(dir + "/main.png", main));
  nlohmann::json state = ts::ReadJson(dir + "/main.json");
  Box pointer{state["mouse"]["x"], state["mouse"]["y"], 11, 19};

  ts::FakeTerminalOptions o;
  o.sixel = false;
  o.kitty = true;
  ts::FakeTerminal term(
      std::string(DISK_DIR) + "/ZECHOMAT.EXE",
      {"RETROPC_DISPLAY=terminal", "RETROPC_LPT1=none", "RETROPC_DATE=2024-05-01"}, o);
  ASSERT_TRUE(term.Started());
  std::string diff;
  int images = 0;
  EXPECT_TRUE(term.WaitFor([&] {
    std::vector<uint32_t> c = PaintKitty(term.Output(), 8, 16, images);
    diff.clear();
    for (int y = 0; y < 480 && diff.empty(); ++y)
      for (int x = 0; x < 640 && diff.empty(); ++x)
        if (!pointer.Has(x, y) && c[size_t(y) * 640 + x] != main.At(x, y))
          diff = "pixel " + std::to_string(x) + "," + std::to_string(y);
    return diff.empty();
  })) << diff;
  EXPECT_EQ(images, 30);  // one a cell row of 16 pixels
  EXPECT_FALSE(HasSixel(term.Output()));
  size_t before = term.Output().size();
  term.Move(60, 20);  // from the middle to (476, 312): its rows and those it leaves
  term.WaitFor([&] { return false; }, 0.5);
  int moved = 0;
  PaintKitty(term.Output().substr(before), 8, 16, moved);
  EXPECT_GE(moved, 2);
  EXPECT_LE(moved, 6);
  kill(term.Pid(), SIGTERM);
  EXPECT_EQ(term.Wait(), 128 + SIGTERM);
  EXPECT_NE(term.Output().rfind("\x1b_Ga=d,d=A,q=2\x1b\\"), std::string::npos);
}

// The lines of the too-small message the output since `from` holds, each
// placed at the start of a row: their lengths (in characters) and the text
// they read as together.
std::string PlacedLines(const std::string& out, size_t from, std::vector<int>& lengths) {
  std::string text;
  for (int row = 1;; ++row) {
    std::string at = "\x1b[" + std::to_string(row) + ";1H";
    size_t start = out.find(at, from);
    if (start == std::string::npos) break;
    start += at.size();
    size_t end = out.find('\x1b', start);
    std::string line =
        out.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (line.empty()) break;
    lengths.push_back(static_cast<int>(std::u32string(line.begin(), line.end()).size()));
    text += (text.empty() ? "" : " ") + line;
    from = start;
  }
  return text;
}

// A terminal too small for the picture says so in lines that fit (autowrap
// is off: a longer line would be cut at the edge); grown, it gets the whole
// picture.
TEST(TerminalSixel, TooSmallSaysSoInLinesThatFitUntilItGrows) {
  struct Case {
    int cols, rows, cellHeight;
    const char* line;
  };
  for (const Case& c :
       {Case{70, 40, 16,
             "The terminal is 70 x 40 cells of 8 x 16 pixels; the PC's picture of 640 x 480 needs "
             "80 x 31: please enlarge it."},
        Case{49, 17, 17,
             "The terminal is 49 x 17 cells of 8 x 17 pixels; the PC's picture of 640 x 480 needs "
             "80 x 30: please enlarge it."}}) {
    SCOPED_TRACE(c.cols);
    ts::FakeTerminalOptions o;
    o.cols = c.cols;
    o.rows = c.rows;
    o.cellHeight = c.cellHeight;
    ts::FakeTerminal term(std::string(DISK_DIR) + "/ZECHOMAT.EXE",
                          {"RETROPC_DISPLAY=terminal", "RETROPC_LPT1=none"}, o);
    ASSERT_TRUE(term.Started());
    std::vector<int> lengths;
    EXPECT_TRUE(term.WaitFor([&] {
      lengths.clear();
      size_t clear = term.Output().rfind("\x1b[2J");
      return clear != std::string::npos && PlacedLines(term.Output(), clear, lengths) == c.line;
    })) << term.Output();
    for (int n : lengths) EXPECT_LE(n, c.cols);
    EXPECT_FALSE(HasSixel(term.Output()));
    term.Resize(80, 31);
    EXPECT_TRUE(term.WaitFor([&] {
      size_t at = term.Output().find("\x1b[1;1H\x1bP9;1q\"1;1;640;480");
      return at != std::string::npos && term.Output().find("\x1b\\", at) != std::string::npos;
    }));
    kill(term.Pid(), SIGTERM);
    EXPECT_EQ(term.Wait(), 128 + SIGTERM);
  }
}

// A terminal whose device attributes name no sixel and that knows no kitty
// graphics, where pictures are asked for: ZECHOMAT ends with status 1, the
// terminal given back.
TEST(TerminalSixel, PicturesAskedForWithoutPicturesStatusOne) {
  ts::FakeTerminalOptions o;
  o.sixel = false;
  ts::FakeTerminal term(
      std::string(DISK_DIR) + "/ZECHOMAT.EXE",
      {"RETROPC_DISPLAY=terminal", "RETROPC_LPT1=none", "RETROPC_TERMINAL_VIEW=picture"}, o);
  ASSERT_TRUE(term.Started());
  EXPECT_EQ(term.Wait(), 1);
  const std::string& out = term.Output();
  EXPECT_FALSE(HasSixel(out));
  EXPECT_NE(out.find("this terminal shows no pictures"), std::string::npos);
  EXPECT_LT(out.rfind("\x1b[?1049l"), out.find("this terminal shows no pictures"));
}

// RETROPC_SPEECH=1 in a terminal that shows the picture: the announcements
// are said (by a fake spd-say that notes them).
TEST(TerminalSixel, SpeaksTheAnnouncementsBesideThePicture) {
  std::string dir = ts::TempDir("sixel_speech");
  std::filesystem::create_directories(dir + "/bin");
  {
    std::ofstream say(dir + "/bin/spd-say");
    say << "#!/bin/sh\nfor a in \"$@\"; do last=\"$a\"; done\nprintf '%s\\n' \"$last\" >> "
        << ts::Quoted(dir + "/said.txt") << "\n";
  }
  std::filesystem::permissions(dir + "/bin/spd-say", std::filesystem::perms::owner_all);
  const char* path = std::getenv("PATH");
  ts::FakeTerminal term(std::string(DISK_DIR) + "/ZECHOMAT.EXE",
                        {"RETROPC_DISPLAY=terminal", "RETROPC_LPT1=none", "RETROPC_SPEECH=1",
                         "PATH=" + dir + "/bin:" + (path ? path : "")},
                        {});
  ASSERT_TRUE(term.Started());
  EXPECT_TRUE(term.WaitFor([&] { return HasSixel(term.Output()); }));
  term.Send("\x0c");  // Ctrl-L: the file list
  EXPECT_TRUE(term.WaitFor([&] {
    return ts::ReadFile(dir + "/said.txt").find("LADEN\n") != std::string::npos;
  })) << ts::ReadFile(dir + "/said.txt");
  kill(term.Pid(), SIGTERM);
  EXPECT_EQ(term.Wait(), 128 + SIGTERM);
}

// A terminal without pictures gets the text view; its mouse reports (in
// cells) click the control drawn where the user clicks.
TEST(TerminalView, AClickOnAControlDrawnClicksIt) {
  ts::FakeTerminalOptions o;
  o.sixel = false;
  o.sgrPixels = true;  // cells all the same: the view asks for none
  ts::FakeTerminal term(std::string(DISK_DIR) + "/ZECHOMAT.EXE",
                        {"RETROPC_DISPLAY=terminal", "RETROPC_LPT1=none"}, o);
  ASSERT_TRUE(term.Started());
  ASSERT_TRUE(term.WaitFor([&] { return term.Output().find("[Info]") != std::string::npos; }));
  ASSERT_TRUE(term.WaitFor([&] { return term.Output().find("\x1b[?1006h") != std::string::npos; }));
  EXPECT_EQ(term.Output().find("\x1b[?1016h"), std::string::npos);
  // Row 2: "[Beenden]  ►Laden◄  [Speichern]  [Info]": Info's I in column 35.
  term.Click(35, 2);
  EXPECT_TRUE(term.WaitFor([&] {
    return term.Output().find("PROGRAMM-INFO") != std::string::npos;
  })) << term.Output();
  kill(term.Pid(), SIGTERM);
  EXPECT_EQ(term.Wait(), 128 + SIGTERM);
}

}  // namespace
