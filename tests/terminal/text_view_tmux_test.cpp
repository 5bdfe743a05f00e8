// SPDX-License-Identifier: GPL-2.0-or-later
// ZECHOMAT in the text view, in a real terminal without pictures (tmux): a
// whole evening by keys only, every screen equal to the text view of the
// headless run's meaning after the same steps, and the saved file the same
// byte for byte; at another size, after a resize, without colours.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/meaning.h"
#include "host/terminal/text_view.h"
#include "support/headless.h"
#include "terminal/tmux.h"

namespace {

namespace fs = std::filesystem;
namespace ts = testing_support;

// A step: the keys the text view gets (send-keys words, then literal text),
// and what the same is for the program in an input script: a click at the
// control's middle where the view clicks it, the keys it passes on.
struct Step {
  const char* name;
  const char* keys;
  const char* text;
  const char* script;
};

const Step kEvening[] = {
    {"main", "", "", ""},
    {"file-list", "Enter", "", "click 60 45"},  // the focus starts on LADEN
    {"loaded", "Enter", "", "key Enter"},       // the selected row: the program's Enter
    {"blood", "Right Right Right Right Enter", "", "click 215 45"},
    {"person", "Tab Tab Tab Tab Tab Enter", "", "click 600 165"},
    {"lighter", "Enter", "", "click 224 255"},
    {"lighter-2", "Enter", "", "click 224 255"},
    {"new-peak", "Escape", "", "key Esc"},
    {"drink", "BTab BTab BTab BTab BTab Enter", "", "click 415 165"},
    {"glass-size", "Right Enter", "", "click 400 275"},
    {"drink-closed", "Escape", "", "key Esc"},
    {"hour-4", "Tab Tab Tab Tab Tab Tab Tab Tab Tab Enter", "", "click 124 407"},
    {"a-glass", "Right Enter", "", "click 410 255"},
    {"hour-closed", "Escape", "", "key Esc"},
    {"question", "BTab BTab BTab BTab BTab Enter", "", "click 565 165"},
    {"refused", "Right Enter", "", "click 410 242"},
    {"calculator", "BTab Enter", "", "click 530 165"},
    {"six", "", "6", "key 6"},
    {"times", "", "*", "key *"},
    {"seven", "", "7", "key 7"},
    {"result", "Enter", "", "key Enter"},
    {"calculator-off", "Escape", "", "key Esc"},
    {"window-closed", "Escape", "", "key Esc"},
    {"lexicon", "Left Enter", "", "click 180 45"},
    {"article", "Tab Tab Tab Tab Tab Tab Tab Tab Tab Enter", "", "click 307 295"},
    {"lexicon-closed", "Escape", "", "key Esc"},
    {"info", "Left Enter", "", "click 145 45"},
    {"page-2", "Right Enter", "", "click 220 285"},
    {"page-3", "Enter", "", "click 220 285"},
    {"info-closed", "Escape", "", "key Esc"},
    {"save", "Left Enter", "", "click 95 45"},
    {"edit", "C-e", "", "key Ctrl-E"},
    {"cleared", "C-l", "", "key Ctrl-L"},
    {"a", "", "A", "key A"},
    {"b", "", "B", "key B"},
    {"e", "", "E", "key E"},
    {"n", "", "N", "key N"},
    {"d", "", "D", "key D"},
    {"named", "Enter", "", "key Enter"},
    {"saved", "Enter", "", "key Enter"},
};

// The headless run of `steps`: after each, its meaning as `name`.json. The
// run ends with `last`; its status.
int Headless(const std::string& dir, const std::vector<Step>& steps, const std::string& last) {
  std::string script = "wait 500\n";
  for (const Step& s : steps) {
    if (*s.script) script += std::string(s.script) + "\nwait 300\n";
    script += "semantics " + dir + "/" + s.name + ".json\n";
  }
  script += last + "\nwait 100000\n";
  ts::RunResult r = ts::RunHeadless(dir + "/ZECHOMAT.EXE", script,
                                    {{"RETROPC_DATE", "1995-12-24"},
                                     {"RETROPC_LPT1", "none"},
                                     {"RETROPC_TRACE", dir + "/trace.jsonl"}});
  return r.status;
}

// The pane's text as one line: what wraps reads on.
std::string Flowing(const std::string& plain) {
  std::string out;
  for (char c : plain) {
    if (c == '\n') c = ' ';
    if (c == ' ' && !out.empty() && out.back() == ' ') continue;
    out.push_back(c);
  }
  return out;
}

// The SGR parameters a capture holds.
std::vector<int> SgrParameters(const std::string& capture) {
  std::vector<int> out;
  for (size_t at = 0; (at = capture.find("\x1b[", at)) != std::string::npos; at += 2) {
    size_t end = capture.find('m', at);
    if (end == std::string::npos) break;
    std::string params = capture.substr(at + 2, end - at - 2);
    for (size_t k = 0; k < params.size();) {
      out.push_back(std::atoi(params.c_str() + k));
      k = params.find(';', k);
      if (k == std::string::npos) break;
      ++k;
    }
  }
  return out;
}

// What a screen reads as: the focus's marks as any control's, the
// announcement's row left out (which announcement came last is the host's).
std::vector<std::string> Readable(std::vector<std::string> lines) {
  if (lines.size() >= 3) lines.erase(lines.end() - 3);
  for (std::string& l : lines) {
    for (auto [from, to] : {std::pair{"►", "["}, {"◄", "]"}})
      for (size_t at; (at = l.find(from)) != std::string::npos;) l.replace(at, 3, to);
    while (!l.empty() && l.back() == ' ') l.pop_back();
  }
  return lines;
}

std::vector<std::string> Expected(const std::string& dump, int cols, int rows) {
  host::Meaning m;
  EXPECT_TRUE(host::ParseMeaning(ts::ReadFile(dump), m)) << dump;
  host::terminal::TextView v = host::terminal::RenderView(m, 0, {}, cols, rows);
  std::vector<std::string> out;
  for (int r = 0; r < rows; ++r) out.push_back(v.Line(r));
  return Readable(out);
}

std::vector<std::string> PaneLines(ts::Tmux& tmux, int rows) {
  std::vector<std::string> out;
  std::string text = tmux.Plain();
  for (size_t at = 0; at < text.size() && static_cast<int>(out.size()) < rows;) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    out.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  out.resize(rows);
  return out;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

class TextViewTmux : public testing::Test {
 protected:
  void SetUp() override {
    if (!ts::HaveTool("tmux")) GTEST_SKIP() << "tmux is not installed";
  }

  std::string Command(const std::string& dir, const std::string& env) {
    return "cd " + ts::Quoted(dir) +
           " && env RETROPC_DISPLAY=terminal RETROPC_DATE=1995-12-24 RETROPC_LPT1=none " + env +
           " ./ZECHOMAT.EXE 2> err.txt; echo $? > status.txt; sleep 600";
  }

  // Types the step and waits until the pane reads as the headless meaning.
  void Expect(ts::Tmux& tmux, const Step& s, const std::string& dumps, int cols, int rows) {
    if (*s.keys) tmux.Keys(s.keys);
    if (*s.text) tmux.Text(s.text);
    std::vector<std::string> want = Expected(dumps + "/" + s.name + ".json", cols, rows);
    std::vector<std::string> got;
    bool same = ts::Tmux::WaitFor([&] {
      got = PaneLines(tmux, rows);
      return Readable(got) == want;
    });
    EXPECT_TRUE(same) << s.name << ":\n" << Joined(got) << "want:\n" << Joined(want);
  }

  static std::string Status(const std::string& dir) {
    std::string s = ts::ReadFile(dir + "/status.txt");
    while (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
  }
};

TEST_F(TextViewTmux, AnEveningByKeysOnlyReadsAsTheHeadlessMeaning) {
  std::string dir = ts::CopyOfDisk("text_view_evening"), h = ts::CopyOfDisk("text_view_evening_h");
  ASSERT_EQ(Headless(h, std::vector<Step>(std::begin(kEvening), std::end(kEvening)), "click 25 45"),
            0);
  ts::Tmux tmux("evening");
  tmux.Start(Command(dir, "RETROPC_TRACE=trace.jsonl"), 80, 25);
  for (const Step& s : kEvening) {
    Expect(tmux, s, h, 80, 25);
    if (HasFailure()) return;
    std::string pane = tmux.Plain();
    // What the evening is about, read off the terminal.
    if (std::string(s.name) == "blood") {
      EXPECT_NE(pane.find("Höchstwert in Promille: 2,40"), std::string::npos);
      EXPECT_NE(pane.find("     4     2,40    1    0      0"), std::string::npos);
      EXPECT_NE(pane.find("    24     0,00    0    0      0"), std::string::npos);
    }
    if (std::string(s.name) == "new-peak") {
      EXPECT_NE(pane.find("Gewicht in kg: 84"), std::string::npos);
      EXPECT_NE(pane.find("Höchstwert in Promille: 2,52"), std::string::npos);
    }
    // The question in a line of its own while it asks, and only then.
    if (std::string(s.name) == "question") {
      EXPECT_EQ(PaneLines(tmux, 25)[22], "ALLE DATEN ZURÜCKSETZEN");
    }
    if (std::string(s.name) == "refused") {
      EXPECT_TRUE(ts::Tmux::WaitFor([&] { return PaneLines(tmux, 25)[22].empty(); }))
          << PaneLines(tmux, 25)[22];
    }
    if (std::string(s.name) == "result") {
      EXPECT_NE(pane.find("Anzeige: 42"), std::string::npos);
      EXPECT_EQ(PaneLines(tmux, 25)[22], "Ergebnis 42");
    }
    // The cursor stands on the focused control, where a reader reads it.
    std::string cursor = tmux.Format("#{cursor_flag} #{cursor_y}");
    ASSERT_EQ(cursor[0], '1') << s.name;
    std::string line = PaneLines(tmux, 25)[std::stoi(cursor.substr(2))];
    bool marked = line.find("►") != std::string::npos || std::string(s.name) == "main";
    EXPECT_TRUE(marked) << s.name << ": " << line;
  }
  tmux.Keys("Left Left Enter");  // END
  ASSERT_TRUE(ts::Tmux::WaitFor([&] { return !Status(dir).empty(); })) << tmux.Plain();
  EXPECT_EQ(Status(dir), "0") << ts::ReadFile(dir + "/err.txt");
  ASSERT_TRUE(fs::exists(h + "/ABEND.ZEC"));
  EXPECT_EQ(ts::ReadFile(dir + "/ABEND.ZEC"), ts::ReadFile(h + "/ABEND.ZEC"));
  // The program did the same, drawing for drawing.
  EXPECT_EQ(ts::ReadFile(dir + "/trace.jsonl"), ts::ReadFile(h + "/trace.jsonl"));
}

// 132 x 43, made so while it runs, in a 16-colour terminal with NO_COLOR:
// the screens read as the meaning drawn at that size, and not one colour is
// written.
TEST_F(TextViewTmux, AtAnotherSizeAfterAResizeWithoutColours) {
  std::string dir = ts::CopyOfDisk("text_view_sizes"), h = ts::CopyOfDisk("text_view_sizes_h");
  const std::vector<Step> steps = {kEvening[0], kEvening[1], kEvening[2], kEvening[3]};
  Headless(h, steps, "key Esc");
  ASSERT_TRUE(fs::exists(h + "/blood.json"));
  ts::Tmux tmux("sizes");
  tmux.Start(Command(dir, "TERM=xterm NO_COLOR=1"), 80, 25);
  Expect(tmux, steps[0], h, 80, 25);
  tmux.Resize(132, 43);
  Expect(tmux, {"main", "", "", ""}, h, 132, 43);
  for (size_t i = 1; i < steps.size(); ++i) Expect(tmux, steps[i], h, 132, 43);
  std::string capture = tmux.Capture();
  std::vector<int> sgr = SgrParameters(capture);
  // 39 and 49 are the terminal's own colours.
  for (int p : sgr) EXPECT_FALSE((p >= 30 && p <= 48 && p != 39) || (p >= 90 && p <= 107)) << p;
  EXPECT_NE(std::find(sgr.begin(), sgr.end(), 7), sgr.end());  // the focus in reverse video
  // Too small for the view: one line says so; big enough, all is back.
  tmux.Resize(30, 10);
  EXPECT_TRUE(ts::Tmux::WaitFor([&] {
    return Flowing(tmux.Plain())
               .find("The terminal is 30 x 10; the text view needs 40 x 12: please enlarge it.") !=
           std::string::npos;
  })) << tmux.Plain();
  tmux.Resize(80, 25);
  Expect(tmux, {"blood", "", "", ""}, h, 80, 25);
}

// The terminal's title says what runs and is the shell's again after; the
// exit screen stays as plain text in the terminal's own colours.
TEST_F(TextViewTmux, TitleWhileItRunsAndThePlainExitScreenAfter) {
  std::string dir = ts::CopyOfDisk("text_view_title");
  ts::Tmux tmux("title");
  tmux.Start("printf '\\033]2;vorher\\033\\\\'; " + Command(dir, ""), 80, 25);
  ASSERT_TRUE(ts::Tmux::WaitFor([&] { return tmux.Plain().find("►Laden◄") != std::string::npos; }))
      << tmux.Plain();
  EXPECT_EQ(tmux.Format("#{pane_title}"), "ZECHOMAT");
  // The main screen has no use for Up and Down: they move the focus.
  tmux.Keys("Down");
  EXPECT_TRUE(
      ts::Tmux::WaitFor([&] { return tmux.Plain().find("►Speichern◄") != std::string::npos; }));
  tmux.Keys("Up Up");
  EXPECT_TRUE(
      ts::Tmux::WaitFor([&] { return tmux.Plain().find("►Beenden◄") != std::string::npos; }));
  tmux.Keys("Enter");  // END
  ASSERT_TRUE(ts::Tmux::WaitFor([&] { return !Status(dir).empty(); })) << tmux.Plain();
  EXPECT_EQ(Status(dir), "0");
  EXPECT_TRUE(ts::Tmux::WaitFor([&] { return tmux.Format("#{pane_title}") == "vorher"; }))
      << tmux.Format("#{pane_title}");
  std::string capture = tmux.Capture();
  EXPECT_NE(capture.find("Z E C H O M A T"), std::string::npos) << capture;
  for (int p : SgrParameters(capture)) EXPECT_TRUE(p == 0 || p == 39 || p == 49) << p;
}

// RETROPC_SPEECH=1: the voice (a fake spd-say that notes what it is to
// say) says the focus as it moves and the announcements, in the text view.
TEST_F(TextViewTmux, SpeaksTheFocusAndTheAnnouncements) {
  std::string dir = ts::CopyOfDisk("text_view_speech");
  fs::create_directories(dir + "/bin");
  {
    std::ofstream say(dir + "/bin/spd-say");
    say << "#!/bin/sh\nfor a in \"$@\"; do last=\"$a\"; done\nprintf '%s\\n' \"$last\" >> "
        << ts::Quoted(dir + "/said.txt") << "\n";
  }
  fs::permissions(dir + "/bin/spd-say", fs::perms::owner_all);
  ts::Tmux tmux("speech");
  tmux.Start(Command(dir, "PATH=" + ts::Quoted(dir + "/bin") + ":\"$PATH\" RETROPC_SPEECH=1"), 80,
             25);
  auto said = [&](const std::string& text) {
    return ts::Tmux::WaitFor(
        [&] { return ts::ReadFile(dir + "/said.txt").find(text) != std::string::npos; });
  };
  EXPECT_TRUE(said("Laden, Schalter, Daten laden\n")) << ts::ReadFile(dir + "/said.txt");
  tmux.Keys("Tab");
  EXPECT_TRUE(said("Speichern, Schalter, Daten speichern\n")) << ts::ReadFile(dir + "/said.txt");
  tmux.Keys("BTab Enter");
  EXPECT_TRUE(said("LADEN, Dateien, MUSTER1.ZEC, ausgewählt\n"))
      << ts::ReadFile(dir + "/said.txt") << tmux.Plain();
  // An error is said at once, whatever waits.
  tmux.Keys("C-e");
  tmux.Text("FEHLT");
  tmux.Keys("Enter");
  EXPECT_TRUE(said("FEHLER: DATEI KANN NICHT GEÖFFNET WERDEN.."))
      << ts::ReadFile(dir + "/said.txt");
}

// Ctrl-Z gives the shell the terminal, `fg` draws the view again in full
// and the focus goes on where it was; a lost terminal ends the program.
TEST_F(TextViewTmux, SuspendFgAndALostTerminal) {
  if (!ts::HaveTool("bash")) GTEST_SKIP() << "bash is not installed";
  std::string dir = ts::CopyOfDisk("text_view_suspend"), h = ts::CopyOfDisk("text_view_suspend_h");
  Headless(h, {kEvening[0]}, "key Esc");
  ts::Tmux tmux("viewsuspend");
  tmux.Start("cd " + ts::Quoted(dir) + " && exec bash --norc --noprofile -i", 80, 25);
  tmux.Text(
      "sh -c 'echo $$ > pid.txt; exec env RETROPC_DISPLAY=terminal RETROPC_DATE=1995-12-24 "
      "RETROPC_LPT1=none ./ZECHOMAT.EXE'");
  tmux.Keys("Enter");
  Expect(tmux, kEvening[0], h, 80, 25);
  tmux.Keys("Right");
  ASSERT_TRUE(
      ts::Tmux::WaitFor([&] { return tmux.Plain().find("►Speichern◄") != std::string::npos; }));
  tmux.Keys("C-z");
  EXPECT_TRUE(ts::Tmux::WaitFor([&] { return tmux.Format("#{alternate_on}") == "0"; }));
  tmux.Text("fg");
  tmux.Keys("Enter");
  ASSERT_TRUE(ts::Tmux::WaitFor([&] {
    return tmux.Plain().find("►Speichern◄") != std::string::npos;
  })) << tmux.Plain();
  Expect(tmux, {"main", "", "", ""}, h, 80, 25);
  tmux.Keys("Right");
  EXPECT_TRUE(ts::Tmux::WaitFor([&] { return tmux.Plain().find("►Info◄") != std::string::npos; }));
  pid_t pid = std::stoi(ts::ReadFile(dir + "/pid.txt"));
  tmux.Run("kill-pane -t t");
  EXPECT_TRUE(ts::Tmux::WaitFor([&] { return kill(pid, 0) != 0; }));
}

}  // namespace
