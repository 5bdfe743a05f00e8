// SPDX-License-Identifier: GPL-2.0-or-later
// Printing an article: the question first, then the printer test, then the lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "zechomat/lexicon_test.h"

using lexicon_test::Lexicon;

namespace {

// The index (1-5) links to the 12 lines at 6 and the 30 lines at 18.
const std::string kLexicon = Lexicon({{5, {{0, 6}, {1, 18}}}, {12}, {30}});

class LexiconPrint : public lexicon_test::LexiconTest {
 protected:
  void PowerOnWith(host::Settings::Printer printer) {
    TearDown();
    host::Settings s;
    s.printer = printer;
    PowerOn(s);
    WriteLexicon(kLexicon);
  }
  std::string Printed() { return testing_support::ReadFile(dir_ + "/printer.out"); }
  int Index(const std::vector<std::string>& texts, const std::string& text) {
    auto at = std::find(texts.begin(), texts.end(), text);
    return at == texts.end() ? -1 : static_cast<int>(at - texts.begin());
  }
};

std::string Expected(int first, int lines) {
  std::string out = "\r\n";
  for (int n = first; n < first + lines; ++n) {
    std::string text = "LINE " + std::to_string(n);
    text.resize(67, ' ');
    out += std::string(7, ' ') + text + "\r\n";
  }
  return out;
}

TEST_F(LexiconPrint, TwelveLinesGiveThirteenOutputLines) {
  PowerOnWith(host::Options::Printer::kFile);
  View("click 100 152\nkey Ctrl-D\nkey Enter\nkey Esc\n");
  const std::string out = Printed();
  EXPECT_EQ(out, Expected(6, 12));
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 13);
  EXPECT_EQ(out.find("\r\n", 2), 2u + 74);
}

TEST_F(LexiconPrint, TheWholeArticleFromItsFirstLineByTheButton) {
  PowerOnWith(host::Options::Printer::kFile);
  View("click 100 168\nkey Down\nkey Down\nkey Down\nclick 335 120\nclick 230 242\nkey Esc\n");
  EXPECT_EQ(Top(), 21);
  EXPECT_EQ(Printed(), Expected(18, 30));
}

TEST_F(LexiconPrint, NoMeansNothingPrintedAndNoMessage) {
  for (auto printer : {host::Options::Printer::kFile, host::Options::Printer::kNone}) {
    PowerOnWith(printer);
    View("key Ctrl-D\nkey N\nkey Esc\n");
    EXPECT_EQ(Printed(), "");
    const std::vector<std::string> texts = Texts();
    EXPECT_GE(Index(texts, "DRUCKER BEREIT ?"), 0);
    EXPECT_EQ(Index(texts, "FEHLER: DRUCKER NICHT BEREIT"), -1);
  }
}

TEST_F(LexiconPrint, APrinterThatIsOffIsReportedAfterTheAnswer) {
  PowerOnWith(host::Options::Printer::kNone);
  Trace();  // what the start drew is not wanted here
  View("key Ctrl-D\nkey J\nkey Esc\n");
  const std::vector<std::string> texts = Texts();
  const int question = Index(texts, "DRUCKER BEREIT ?");
  const int error = Index(texts, "FEHLER: DRUCKER NICHT BEREIT");
  ASSERT_GE(question, 0);
  EXPECT_GT(error, question);
}

}  // namespace
