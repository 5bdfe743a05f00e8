// SPDX-License-Identifier: GPL-2.0-or-later
// The text view of ZECHOMAT's screens, drawn from the meaning the headless
// host dumps for them, and the bytes that bring a terminal up to date.
#include "host/terminal/text_view.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "host/meaning.h"
#include "host/navigator.h"
#include "support/headless.h"

namespace {

namespace ts = testing_support;
using host::terminal::RenderView;
using host::terminal::TextView;

// The screens of an evening, each dumped once by a headless run.
const char* const kScript =
    "wait 300\nsemantics {}/main.json\n"
    "key Ctrl-L\nwait 300\nsemantics {}/load.json\n"
    "key Ctrl-E\nwait 100\ntype MUS\nwait 100\nsemantics {}/typing.json\n"
    "type TER1\nkey Enter\nwait 500\n"
    "click 215 45\nwait 500\nsemantics {}/blood.json\n"
    "click 565 165\nwait 300\nsemantics {}/question.json\n"
    "key N\nwait 300\nkey Esc\nwait 300\n"
    "click 180 45\nwait 500\nsemantics {}/lexicon.json\n";

class TextViewTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = ts::CopyOfDisk("text_view");
    std::string script = kScript;
    for (size_t at; (at = script.find("{}")) != std::string::npos;) script.replace(at, 2, dir_);
    ts::RunResult r = ts::RunHeadless(dir_ + "/ZECHOMAT.EXE", script + "wait 100000\n",
                                      {{"RETROPC_DATE", "1995-12-24"}});
    ASSERT_NE(r.status, -1) << r.err;
  }

  static host::Meaning Screen(const std::string& name) {
    host::Meaning m;
    EXPECT_TRUE(host::ParseMeaning(ts::ReadFile(dir_ + "/" + name + ".json"), m)) << name;
    return m;
  }

  // The screen drawn with the navigator's focus on it.
  static TextView View(const std::string& name, int cols, int rows, const char* focus = nullptr,
                       host::terminal::Notice notice = {}) {
    host::Meaning m = Screen(name);
    host::Navigator nav;
    nav.Update(m);
    for (size_t i = 0; focus && nav.Focused() && nav.Focused()->name != focus; ++i) {
      if (i > nav.Controls().size()) ADD_FAILURE() << "no control " << focus;
      if (i > nav.Controls().size()) break;
      nav.Next();
    }
    return RenderView(m, nav.Focused() ? nav.Focused()->id : 0, notice, cols, rows);
  }

  static std::vector<std::string> Lines(const TextView& v) {
    std::vector<std::string> out;
    for (int r = 0; r < v.rows; ++r) out.push_back(v.Line(r));
    return out;
  }

  static int Find(const TextView& v, const std::string& text) {
    for (int r = 0; r < v.rows; ++r)
      if (v.Line(r).find(text) != std::string::npos) return r;
    return -1;
  }

  static std::string dir_;
};

std::string TextViewTest::dir_;

TEST_F(TextViewTest, TheMainScreenAsTitleToolbarHelpAndStatus) {
  TextView v = View("main", 80, 25);
  std::vector<std::string> lines = Lines(v);
  EXPECT_EQ(lines[0], " ZECHOMAT  [Schließen]  Datei: NONAME");
  EXPECT_EQ(lines[1],
            "[Beenden]  ►Laden◄  [Speichern]  [Info]  [Lexikon]  [Blutalkohol]  [Rechner]");
  EXPECT_EQ(lines[23], "Tasten: CTRL-R RECHNER, CTRL-L LADEN, CTRL-S SPEICHERN");
  EXPECT_EQ(lines[24], std::string(70, ' ') + "24.12.1995");
  // The cursor on the focused control's name; a click there is the PC's
  // click at the button's middle.
  EXPECT_EQ(v.cursorRow, 1);
  EXPECT_EQ(v.cursorCol, 12);
  const host::terminal::ViewPlace* p = v.PlaceAt(1, 11);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->x, 60);
  EXPECT_EQ(p->y, 45);
  EXPECT_EQ(v.PlaceAt(1, 9), nullptr);  // between two buttons
}

TEST_F(TextViewTest, TheFileListFramedWithItsSelectionAndTheFieldBeingEdited) {
  TextView v = View("load", 80, 25);
  EXPECT_EQ(v.Line(1).rfind("┌[Schließen]─ LADEN ───", 0), 0u) << v.Line(1);
  int list = Find(v, "Dateien:");
  ASSERT_GT(list, 0);
  EXPECT_EQ(v.Line(list + 1), "│  ►√ MUSTER1.ZEC◄" + std::string(61, ' ') + "│");
  EXPECT_EQ(v.Line(list + 2).rfind("│     MUSTER2.ZEC  ", 0), 0u) << v.Line(list + 2);
  EXPECT_EQ(v.cursorRow, list + 1);

  // Typing: the field has the focus and the cursor stands after "MUS".
  v = View("typing", 80, 25);
  int field = Find(v, "Dateiname:");
  ASSERT_GT(field, 0);
  EXPECT_NE(v.Line(field).find("Dateiname: ►MUS"), std::string::npos) << v.Line(field);
  EXPECT_EQ(v.cursorRow, field);
  EXPECT_EQ(v.cursorCol, 2 + 11 + 1 + 3);
}

// The curve as its table: every hour, the peak named, bars beside; at 80 x
// 25 in two columns so that everything fits, on a big terminal in one.
TEST_F(TextViewTest, TheCurveAsATableOfTheHoursWithBars) {
  const std::string curve[24] = {"0,96", "1,76", "1,60", "2,40", "2,36", "2,32", "2,16", "2,00",
                                 "1,84", "1,68", "1,52", "1,36", "1,20", "1,04", "0,88", "0,72",
                                 "0,56", "0,40", "0,24", "0,08", "0,00", "0,00", "0,00", "0,00"};
  struct Size {
    int cols, rows;
    bool twoColumns;
  };
  for (Size s : {Size{80, 25, true}, Size{132, 43, false}}) {
    SCOPED_TRACE(std::to_string(s.cols) + " x " + std::to_string(s.rows));
    TextView v = View("blood", s.cols, s.rows);
    std::string all;
    for (const std::string& l : Lines(v)) all += l + "\n";
    for (int h = 1; h <= 24; ++h) {
      std::string cell = (h < 10 ? "      " : "     ") + std::to_string(h) + "     " + curve[h - 1];
      EXPECT_NE(all.find(cell), std::string::npos) << cell << "\n" << all;
    }
    EXPECT_NE(all.find("Höchstwert in Promille: 2,40"), std::string::npos);
    EXPECT_NE(all.find("Höchster Wert: 2,40 Promille in Stunde 4"), std::string::npos) << all;
    EXPECT_NE(all.find("Stunde: [1] [2] [3]"), std::string::npos);
    EXPECT_NE(all.find("[24]"), std::string::npos) << all;
    EXPECT_NE(all.find("└"), std::string::npos) << all;
    int row13 = Find(v, "    13     1,20");
    EXPECT_EQ(row13 == Find(v, "     1     0,96"), s.twoColumns) << all;
    // The peak's bar is the longest, marked at its end.
    int peak = Find(v, "     4     2,40");
    ASSERT_GE(peak, 0);
    std::string line = v.Line(peak);
    EXPECT_NE(line.find("█◄"), std::string::npos) << line;
  }
}

TEST_F(TextViewTest, AQuestionAndTheLexiconsLinks) {
  TextView v = View("question", 80, 25, nullptr, {"ALLE DATEN ZURÜCKSETZEN", true});
  EXPECT_EQ(v.Line(1).rfind("┌─ ALLE DATEN ZURÜCKSETZEN ─", 0), 0u) << v.Line(1);
  EXPECT_EQ(v.Line(2).rfind("│ ►Ja◄  [Nein]", 0), 0u) << v.Line(2);
  EXPECT_EQ(v.Line(22), "ALLE DATEN ZURÜCKSETZEN");
  EXPECT_EQ(v.At(22, 0).look, host::terminal::Look::kError);

  v = View("lexicon", 80, 25, "- DIE WIDMARK-FORMEL");
  int link = Find(v, "►- DIE WIDMARK-FORMEL◄");
  ASSERT_GT(link, 0) << Lines(v)[link < 0 ? 0 : link];
  EXPECT_EQ(v.Line(link - 1).rfind("│ [- SO RECHNET ZECHOMAT]", 0), 0u) << v.Line(link - 1);
  EXPECT_EQ(v.At(link - 1, 4).look, host::terminal::Look::kLink);
  const host::terminal::ViewPlace* p = v.PlaceAt(link, 10);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->y, (304 + 319) / 2);
  EXPECT_NE(Find(v, "MINI-LEXIKON ZUM THEMA ALKOHOL"), -1);
}

// Every screen fits: no row is longer than the terminal, the frame closes,
// the status line is the last row; small terminals get no garbage.
TEST_F(TextViewTest, EveryScreenFitsTheTerminal) {
  for (const char* name : {"main", "load", "typing", "blood", "question", "lexicon"})
    for (auto [cols, rows] : {std::pair{80, 25}, {132, 43}, {40, 12}, {100, 30}}) {
      SCOPED_TRACE(std::string(name) + " " + std::to_string(cols) + " x " + std::to_string(rows));
      TextView v = View(name, cols, rows);
      ASSERT_EQ(v.cells.size(), static_cast<size_t>(cols * rows));
      EXPECT_LT(v.cursorRow, rows);
      EXPECT_LT(v.cursorCol, cols);
      if (cols >= 80 && rows >= 25 && std::string(name) != "main") {
        int bottom = -1;
        for (int r = 0; r < rows; ++r)
          if (v.Line(r).rfind("└", 0) == 0) bottom = r;
        EXPECT_GT(bottom, 0);
      }
    }
}

TEST(ViewWriter, WritesOnlyWhatChangedAndNoColourWithNoColor) {
  host::Meaning m;
  m.name = "ZECHOMAT";
  for (uint32_t i = 0; i < 3; ++i) {
    host::MeaningNode b;
    b.id = i + 1;
    b.role = host::MeaningRole::kButton;
    b.name = "Knopf" + std::to_string(i);
    b.rect = {10 + 40 * static_cast<int>(i), 30, 40 + 40 * static_cast<int>(i), 60};
    m.children.push_back(b);
  }
  host::terminal::ViewWriter writer(host::terminal::ViewColours::k16);
  std::string first = writer.Render(RenderView(m, 1, {}, 80, 25));
  EXPECT_EQ(first.rfind("\x1b[?25l\x1b[0m\x1b[2J", 0), 0u);
  EXPECT_NE(first.find("►Knopf0◄"), std::string::npos);
  EXPECT_EQ(writer.Render(RenderView(m, 1, {}, 80, 25)), "");
  // The focus moves on: the two buttons' cells and the cursor, nothing else.
  std::string moved = writer.Render(RenderView(m, 2, {}, 80, 25));
  EXPECT_NE(moved.find("[Knopf0]"), std::string::npos) << moved;
  EXPECT_NE(moved.find("►Knopf1◄"), std::string::npos) << moved;
  EXPECT_EQ(moved.find("Knopf2"), std::string::npos) << moved;
  EXPECT_LT(moved.size(), 80u);
  EXPECT_EQ(moved.substr(moved.size() - 6), "\x1b[?25h");
  writer.Invalidate();
  EXPECT_EQ(writer.Render(RenderView(m, 2, {}, 80, 25)).rfind("\x1b[?25l\x1b[0m\x1b[2J", 0), 0u);

  // Without colours: reverse video for the focus, no colour at all.
  host::terminal::ViewWriter plain(host::terminal::ViewColours::kNone);
  std::string out = plain.Render(RenderView(m, 1, {"FEHLER: DATEI FEHLT", true}, 80, 25));
  size_t focus = out.find("►Knopf0◄");
  ASSERT_NE(focus, std::string::npos);
  EXPECT_EQ(out.rfind("\x1b[0", focus), out.rfind("\x1b[0;7m", focus)) << out;  // SGRs begin 0
  for (size_t at = 0; (at = out.find("\x1b[", at)) != std::string::npos; at += 2) {
    size_t end = out.find_first_of("ABCDHJKhlmqt", at + 2);
    if (out[end] != 'm') continue;
    std::string params = out.substr(at + 2, end - at - 2);
    for (size_t k = 0; k < params.size();) {
      int p = std::stoi(params.substr(k));
      EXPECT_FALSE((p >= 30 && p <= 49) || (p >= 90 && p <= 107)) << params;
      k = params.find(';', k);
      if (k == std::string::npos) break;
      ++k;
    }
  }
}

TEST(WrapLines, EveryLineFitsAndNothingIsLost) {
  struct Case {
    const char* text;
    int cols;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"The terminal is 49 x 17", 49, {"The terminal is 49 x 17"}},
      {"aaa bbb ccc", 7, {"aaa bbb", "ccc"}},
      {"aaa bbb", 3, {"aaa", "bbb"}},
      {"abcdefghij kl", 4, {"abcd", "efgh", "ij", "kl"}},  // a word too long is cut
      {"Größe über", 5, {"Größe", "über"}},                // characters, not bytes
      {"", 10, {""}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(host::terminal::WrapLines(c.text, c.cols), c.lines) << c.text;
}

}  // namespace
