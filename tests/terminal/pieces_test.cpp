// SPDX-License-Identifier: GPL-2.0-or-later
// The terminal host's pieces on their own: the text screen's bytes, the
// picture's sixel and kitty images, the decoding of what a terminal sends,
// what reaches the PC's keyboard, and what the terminal's answers tell.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "host/terminal/deliver.h"
#include "host/terminal/graphics.h"
#include "host/terminal/input.h"
#include "host/terminal/text_screen.h"
#include "host/terminal/tty.h"
#include "platform/cp437.h"
#include "host/attach.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "support/pc.h"
#include "terminal/sixel_decoder.h"

namespace {

namespace t = host::terminal;

// A terminal as far as the text renderer drives it: cursor placement, true
// colour SGR, UTF-8 characters written at the cursor.
struct ModelTerminal {
  struct Cell {
    char32_t ch = ' ';
    uint32_t fg = 0, bg = 0;
  };
  std::vector<Cell> cells = std::vector<Cell>(80 * 25);
  int row = 0, col = 0;
  uint32_t fg = 0, bg = 0;
  bool cursorVisible = true;
  int moves = 0;

  void Apply(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
      if (s[i] == 0x1B && i + 1 < s.size() && s[i + 1] == '[') {
        size_t k = i + 2;
        bool priv = k < s.size() && s[k] == '?';
        if (priv) ++k;
        std::vector<int> p;
        int v = 0;
        bool any = false;
        for (; k < s.size(); ++k) {
          char c = s[k];
          if (c >= '0' && c <= '9') {
            v = v * 10 + (c - '0');
            any = true;
          } else if (c == ';') {
            p.push_back(v);
            v = 0;
            any = false;
          } else if (c == ' ') {
          } else {
            if (any || !p.empty()) p.push_back(v);
            if (c == 'H') {
              row = p.size() > 0 ? p[0] - 1 : 0;
              col = p.size() > 1 ? p[1] - 1 : 0;
              ++moves;
            } else if (c == 'm') {
              for (size_t j = 0; j < p.size(); ++j) {
                if ((p[j] == 38 || p[j] == 48) && j + 4 < p.size() && p[j + 1] == 2) {
                  uint32_t rgb = (uint32_t(p[j + 2]) << 16) | (uint32_t(p[j + 3]) << 8) | p[j + 4];
                  (p[j] == 38 ? fg : bg) = rgb;
                  j += 4;
                }
              }
            } else if (c == 'l' && priv && !p.empty() && p[0] == 25) {
              cursorVisible = false;
            } else if (c == 'h' && priv && !p.empty() && p[0] == 25) {
              cursorVisible = true;
            }
            i = k + 1;
            break;
          }
        }
        continue;
      }
      char32_t u = pc::DecodeUtf8(s, i);
      if (row >= 0 && row < 25 && col >= 0 && col < 80) cells[row * 80 + col] = {u, fg, bg};
      ++col;
    }
  }
};

t::TextFrame Sample() {
  t::TextFrame f;
  for (int i = 0; i < 80 * 25; ++i) {
    f.cells[i].code = static_cast<uint8_t>(i % 256);
    f.cells[i].fg = 0xAAAAAA;
    f.cells[i].bg = (i / 80) % 2 ? 0x0000AA : 0x000000;
  }
  f.cursor = {true, 10, 5, false};
  return f;
}

void ExpectShows(const ModelTerminal& m, const t::TextFrame& f) {
  for (int i = 0; i < 80 * 25; ++i) {
    char32_t want = f.cells[i].code == 0 ? U' ' : pc::kCp437Unicode[f.cells[i].code];
    ASSERT_EQ(m.cells[i].ch, want) << "cell " << i;
    ASSERT_EQ(m.cells[i].fg, f.cells[i].fg) << "cell " << i;
    ASSERT_EQ(m.cells[i].bg, f.cells[i].bg) << "cell " << i;
  }
}

TEST(TerminalText, FirstFrameWholeThenOnlyWhatChanged) {
  t::TextRenderer r(t::ColourDepth::kTrue);
  ModelTerminal m;
  t::TextFrame f = Sample();
  m.Apply(r.Render(f));
  ExpectShows(m, f);
  EXPECT_EQ(m.row, 5);
  EXPECT_EQ(m.col, 10);
  EXPECT_TRUE(m.cursorVisible);

  EXPECT_EQ(r.Render(f), "");  // nothing changed: nothing sent

  // Two cells far apart and a colour: two placements, a few bytes.
  f.cells[3].code = 0xC9;             // ╔
  f.cells[24 * 80 + 79].code = 0xE1;  // ß in the last cell
  f.cells[24 * 80 + 79].fg = 0xFFFF55;
  m.moves = 0;
  std::string out = r.Render(f);
  m.Apply(out);
  ExpectShows(m, f);
  EXPECT_LT(out.size(), 120u) << out;
  EXPECT_NE(out.find("╔"), std::string::npos);
  EXPECT_NE(out.find("ß"), std::string::npos);
  EXPECT_EQ(m.moves, 3);  // two cells and the cursor

  // Only the cursor moves and hides.
  f.cursor.visible = false;
  out = r.Render(f);
  EXPECT_EQ(out, "\x1b[?25l");

  // After Invalidate everything goes again.
  r.Invalidate();
  ModelTerminal fresh;
  fresh.Apply(r.Render(f));
  ExpectShows(fresh, f);
}

TEST(TerminalText, CursorShapeAndColourDepths) {
  t::TextRenderer r(t::ColourDepth::k16);
  t::TextFrame f;
  f.cursor = {true, 0, 0, true};
  std::string out = r.Render(f);
  EXPECT_NE(out.find("\x1b[1 q"), std::string::npos);     // blinking block
  EXPECT_NE(out.find("\x1b[37;40m"), std::string::npos);  // light grey on black

  struct Case {
    t::Rgb fg, bg;
    t::ColourDepth depth;
    const char* want;
  };
  const Case cases[] = {
      {0xAA0000, 0x0000AA, t::ColourDepth::k16, "31;44"},  // the VGA's red on blue
      {0xFFFF55, 0xAA5500, t::ColourDepth::k16, "93;43"},  // yellow on brown
      {0x555555, 0xFFFFFF, t::ColourDepth::k16, "90;107"},
      // INSTALL's lettering, dark blue on blue: the nearest other than blue.
      {0x00008A, 0x0000AA, t::ColourDepth::k16, "90;44"},
      {0x0000AA, 0x0000AA, t::ColourDepth::k16, "34;44"},  // the same stays the same
      {0xFFFFFF, 0x000000, t::ColourDepth::k256, "38;5;231;48;5;16"},
      {0xAAAAAA, 0x0000AA, t::ColourDepth::k256, "38;5;248;48;5;19"},
      {0x123456, 0xABCDEF, t::ColourDepth::kTrue, "38;2;18;52;86;48;2;171;205;239"},
  };
  for (const Case& c : cases) EXPECT_EQ(t::ColourParameters(c.fg, c.bg, c.depth), c.want) << c.want;
}

TEST(TerminalText, BlinkAndCursorRules) {
  t::Rgb colours[16];
  for (int i = 0; i < 16; ++i) colours[i] = 0x010101u * i;
  t::Rgb fg, bg;
  t::CellColours(0x9E, colours, true, fg, bg);  // blinking yellow on blue
  EXPECT_EQ(fg, colours[14]);
  EXPECT_EQ(bg, colours[1]);
  t::CellColours(0x9E, colours, false, fg, bg);
  EXPECT_EQ(fg, colours[1]);  // the off phase shows the background
  t::CellColours(0xF0, colours, true, fg, bg);
  EXPECT_EQ(bg, colours[7]);  // eight backgrounds: bit 7 blinks

  EXPECT_FALSE(t::BlockCursor(6, 7));
  EXPECT_FALSE(t::BlockCursor(13, 14));
  EXPECT_TRUE(t::BlockCursor(0, 7));
  EXPECT_TRUE(t::BlockCursor(0, 15));
}

// A band of a 640-pixel picture with the VGA's 16 colours at random.
std::vector<uint32_t> RandomPicture(int h, unsigned seed, unsigned maxRun = 40) {
  static const uint32_t vga[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                   0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                   0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  std::mt19937 rng(seed);
  std::vector<uint32_t> p(size_t(640) * h);
  // Runs of colour, as drawings have, and single pixels.
  for (size_t i = 0; i < p.size();) {
    uint32_t c = vga[rng() % 16];
    size_t n = 1 + rng() % maxRun;
    for (size_t k = 0; k < n && i < p.size(); ++k) p[i++] = c;
  }
  return p;
}

TEST(TerminalSixel, DecodesToTheBandAtSixelsPrecision) {
  std::vector<uint32_t> pic = RandomPicture(40, 7);
  struct Case {
    int x, y, w, h;
  };
  for (const Case& c : {Case{0, 0, 640, 40}, Case{80, 13, 96, 13}, Case{632, 39, 8, 1}}) {
    t::Band band{pic.data(), 640, c.x, c.y, c.w, c.h};
    std::string s = "\x1b[1;1H" + t::EncodeSixel(band);
    ASSERT_EQ(s.substr(s.size() - 2), "\x1b\\");
    testing_support::SixelCanvas canvas(c.w, c.h + 6, 8, 16);
    testing_support::DecodeSixelStream(s, canvas);
    ASSERT_EQ(canvas.images, 1);
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) {
        uint32_t want = pic[size_t(c.y + y) * 640 + c.x + x], got = canvas.At(x, y);
        for (int shift : {16, 8, 0}) {
          int v = (want >> shift) & 0xFF;
          ASSERT_EQ(int((got >> shift) & 0xFF), t::FromSixelPercent(t::SixelPercent(v)))
              << x << "," << y;
        }
      }
    // Nothing painted below the band.
    for (int x = 0; x < c.w; ++x) ASSERT_EQ(canvas.At(x, c.h), testing_support::kUnpainted);
  }
  // The VGA's own levels survive the percent as well as they can: 1 step at most.
  for (int v : {0x00, 0x55, 0xAA, 0xFF})
    EXPECT_LE(std::abs(t::FromSixelPercent(t::SixelPercent(v)) - v), 1) << v;
}

std::string FromBase64(const std::string& s) {
  std::string out;
  int bits = 0, value = 0;
  for (char c : s) {
    const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const char* at = std::strchr(table, c);
    if (c == '=' || !at) continue;
    value = (value << 6) | int(at - table);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += char((value >> bits) & 0xFF);
    }
  }
  return out;
}

TEST(TerminalKitty, ChunksInflateToTheBandsRgb) {
  std::vector<uint32_t> pic = RandomPicture(32, 3, 1);
  t::Band band{pic.data(), 640, 0, 16, 640, 16};
  std::string s = t::EncodeKitty(band, 2);
  EXPECT_EQ(s.rfind("\x1b_Ga=d,d=I,i=2,q=2\x1b\\", 0), 0u);
  std::string payload;
  size_t at = 0;
  int chunks = 0;
  while ((at = s.find("\x1b_G", at)) != std::string::npos) {
    size_t semi = s.find(';', at), end = s.find("\x1b\\", at);
    std::string keys = s.substr(at + 3, semi - at - 3);
    if (keys.find("a=d") == std::string::npos) {
      if (chunks == 0) {
        EXPECT_NE(keys.find("a=T,f=24,s=640,v=16,i=2,p=1,q=2,C=1,o=z"), std::string::npos);
      }
      EXPECT_LE(end - semi - 1, 4096u);
      payload += s.substr(semi + 1, end - semi - 1);
      ++chunks;
    }
    at = end;
  }
  EXPECT_GT(chunks, 1);
  std::string packed = FromBase64(payload);
  std::vector<unsigned char> rgb(640 * 16 * 3);
  uLongf n = rgb.size();
  ASSERT_EQ(
      uncompress(rgb.data(), &n, reinterpret_cast<const Bytef*>(packed.data()), packed.size()),
      Z_OK);
  ASSERT_EQ(n, rgb.size());
  for (int i = 0; i < 640 * 16; ++i) {
    uint32_t want = pic[640 * 16 + i];
    ASSERT_EQ((uint32_t(rgb[i * 3]) << 16) | (uint32_t(rgb[i * 3 + 1]) << 8) | rgb[i * 3 + 2],
              want);
  }
}

std::vector<t::InputEvent> Decode(const std::string& bytes) {
  t::InputDecoder d;
  std::vector<t::InputEvent> out;
  d.Feed(bytes, out);
  return out;
}

TEST(TerminalInput, KeysAsTheScriptNamesThem) {
  struct Case {
    const char* bytes;
    const char* key;
    bool shift, ctrl, alt;
  };
  const Case cases[] = {
      {"\x1b[A", "Up", false, false, false},         {"\x1bOB", "Down", false, false, false},
      {"\x1b[C", "Right", false, false, false},      {"\x1b[1;5D", "Left", false, true, false},
      {"\x1b[H", "Home", false, false, false},       {"\x1b[F", "End", false, false, false},
      {"\x1b[1~", "Home", false, false, false},      {"\x1b[4~", "End", false, false, false},
      {"\x1b[5~", "PgUp", false, false, false},      {"\x1b[6~", "PgDn", false, false, false},
      {"\x1b[2~", "Ins", false, false, false},       {"\x1b[3~", "Del", false, false, false},
      {"\x1bOP", "F1", false, false, false},         {"\x1bOS", "F4", false, false, false},
      {"\x1b[15~", "F5", false, false, false},       {"\x1b[21~", "F10", false, false, false},
      {"\x1b[24;2~", "F12", true, false, false},     {"\x1b[Z", "Tab", true, false, false},
      {"\r", "Enter", false, false, false},          {"\t", "Tab", false, false, false},
      {"\x7f", "Backspace", false, false, false},    {"\x08", "Backspace", false, false, false},
      {"\x0c", "Ctrl-L", false, false, false},       {"\x13", "Ctrl-S", false, false, false},
      {"\x1b", "Esc", false, false, false},          {"\x1b[27u", "Esc", false, false, false},
      {"\x1b[108;5u", "Ctrl-L", false, true, false}, {"\x1b\x0c", "Ctrl-L", false, false, true},
  };
  for (const Case& c : cases) {
    std::vector<t::InputEvent> e = Decode(c.bytes);
    ASSERT_EQ(e.size(), 1u) << c.key;
    EXPECT_EQ(e[0].kind, t::InputEvent::kKey) << c.key;
    EXPECT_EQ(e[0].key, c.key);
    EXPECT_EQ(e[0].shift, c.shift) << c.key;
    EXPECT_EQ(e[0].ctrl, c.ctrl) << c.key;
    EXPECT_EQ(e[0].alt, c.alt) << c.key;
  }
}

TEST(TerminalInput, CharactersMouseAndReplies) {
  std::vector<t::InputEvent> e = Decode("aä\xc3\x9f\x1bx");
  ASSERT_EQ(e.size(), 4u);
  EXPECT_EQ(e[0].ch, U'a');
  EXPECT_EQ(e[1].ch, U'ä');
  EXPECT_EQ(e[2].ch, U'ß');
  EXPECT_EQ(e[3].ch, U'x');
  EXPECT_TRUE(e[3].alt);

  e = Decode("\x1b[<0;10;20M\x1b[<2;5;6m\x1b[<35;7;8M\x1b[<64;1;1M");
  ASSERT_EQ(e.size(), 3u);  // the wheel is no button
  EXPECT_EQ(e[0].kind, t::InputEvent::kMouse);
  EXPECT_EQ(e[0].button, 0);
  EXPECT_TRUE(e[0].press);
  EXPECT_EQ(e[0].x, 10);
  EXPECT_EQ(e[0].y, 20);
  EXPECT_EQ(e[1].button, 2);
  EXPECT_FALSE(e[1].press);
  EXPECT_TRUE(e[2].motion);
  EXPECT_EQ(e[2].button, -1);

  t::Capabilities caps;
  for (const t::InputEvent& r :
       Decode("\x1b[?0u\x1b[6;16;8t\x1b[?1016;2$y\x1b_Gi=31;OK\x1b\\\x1bP1$r0;38:2::1:2:3m\x1b\\"
              "\x1b[?62;4;22c"))
    t::NoteReply(r, caps);
  EXPECT_TRUE(caps.trueColour);
  EXPECT_TRUE(caps.kittyKeyboard);
  EXPECT_EQ(caps.cellWidth, 8);
  EXPECT_EQ(caps.cellHeight, 16);
  EXPECT_TRUE(caps.sgrPixels);
  EXPECT_TRUE(caps.kitty);
  EXPECT_TRUE(caps.sixel);
  EXPECT_TRUE(caps.answered);
  t::Capabilities plain;
  // A terminal of 256 colours reads the RGB back as the index it took.
  for (const t::InputEvent& r : Decode("\x1b[?1;2c\x1b[?1016;0$y\x1b_Gi=31;ENOTSUP\x1b\\"
                                       "\x1bP1$r0;38;5;16m\x1b\\"))
    t::NoteReply(r, plain);
  EXPECT_FALSE(plain.sixel || plain.kitty || plain.sgrPixels || plain.trueColour);
  EXPECT_TRUE(plain.answered);
}

TEST(TerminalInput, SequencesCutByAReadWaitForTheRest) {
  t::InputDecoder d;
  std::vector<t::InputEvent> out;
  d.Feed("\x1b[1;", out);
  d.Feed("5A\xc3", out);
  d.Feed("\xa4", out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].key, "Up");
  EXPECT_TRUE(out[0].ctrl);
  EXPECT_EQ(out[1].ch, U'ä');
  // Nothing more comes: what waits is keys after all.
  out.clear();
  d.Feed("\x1b[", out);
  EXPECT_TRUE(out.empty());
  ASSERT_TRUE(d.Pending());
  d.Flush(out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].ch, U'[');
  EXPECT_TRUE(out[0].alt);
}

TEST(TerminalDepth, FromColortermAndTerminfo) {
  EXPECT_EQ(t::DepthFor("truecolor", 8, false), t::ColourDepth::kTrue);
  EXPECT_EQ(t::DepthFor("24bit", -1, false), t::ColourDepth::kTrue);
  EXPECT_EQ(t::DepthFor(nullptr, 256, false), t::ColourDepth::k256);
  EXPECT_EQ(t::DepthFor(nullptr, 256, true), t::ColourDepth::kTrue);
  EXPECT_EQ(t::DepthFor(nullptr, 1 << 24, false), t::ColourDepth::kTrue);
  EXPECT_EQ(t::DepthFor("", 8, false), t::ColourDepth::k16);
  EXPECT_EQ(t::DepthFor(nullptr, -1, false), t::ColourDepth::k16);
}

class TerminalDeliver : public testing::Test {
 protected:
  void SetUp() override {
    pc::SetHost(&clock_);
    host::Settings s;
    s.clock = host::Options::Clock::kVirtual;
    host::PowerOn(s);
  }
  void TearDown() override { pc::SetHost(nullptr); }
  testing_support::ClockHost clock_;
};

TEST_F(TerminalDeliver, KeysGiveThePcsWords) {
  struct Case {
    const char* bytes;
    uint16_t word;
  };
  const Case cases[] = {
      {"\x1b[A", 0x4800},    {"\x1b[21~", 0x4400}, {"\x1b[24~", 0x8600}, {"\x0c", 0x260C},
      {"\r", 0x1C0D},        {"\x1b", 0x011B},     {"A", 0x1E41},        {"ä", 0x2884},
      {"ß", 0x0CE1},         {"\x1bx", 0x2D00},    {"\x1b[3~", 0x5300},  {"\x7f", 0x0E08},
      {"\x1b[1;5C", 0x7400},
  };
  for (const Case& c : cases) {
    for (const t::InputEvent& e : Decode(c.bytes)) EXPECT_TRUE(t::DeliverKey(e)) << c.bytes;
    ASSERT_EQ(pc::keyboard::Buffered(), 1) << c.bytes;
    uint16_t w = pc::keyboard::PopWord();
    // Grey keys may come with E0h as their character; the scan code decides.
    if ((c.word & 0xFF) == 0) w &= 0xFF00;
    EXPECT_EQ(w, c.word) << c.bytes;
  }
}

TEST(TerminalMouse, CellsAtTheirCentrePixelsAsTheyAre) {
  t::InputEvent e;
  e.kind = t::InputEvent::kMouse;
  e.x = 3;
  e.y = 2;
  t::MouseGeometry g;
  g.cellWidth = 10;
  g.cellHeight = 20;
  int x, y;
  t::MousePosition(e, g, x, y);
  EXPECT_EQ(x, 25);
  EXPECT_EQ(y, 30);
  g.pixels = true;
  e.x = 641;
  e.y = 100;
  t::MousePosition(e, g, x, y);
  EXPECT_EQ(x, 639);
  EXPECT_EQ(y, 99);
  g = {};
  g.text = true;
  e.x = 80;
  e.y = 25;
  t::MousePosition(e, g, x, y);
  EXPECT_EQ(x, 79 * 8 + 4);
  EXPECT_EQ(y * 25 / 480, 24);
  EXPECT_EQ(t::DriverButton(2), 1);  // right
  EXPECT_EQ(t::DriverButton(1), 2);  // middle
}

}  // namespace
