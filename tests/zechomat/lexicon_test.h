// SPDX-License-Identifier: GPL-2.0-or-later
// A small lexicon file and a PC with C: on a fresh directory, for the tests of
// loading, viewing and printing the lexicon.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "common/services.h"
#include "host/attach.h"
#include "platform/host.h"
#include "platform/trace.h"
#include "support/headless.h"
#include "support/pc.h"
#include "support/trace.h"
#include "toolkit/draw.h"
#include "toolkit/mouse.h"
#include "zechomat/bac_paced.h"
#include "zechomat/lexicon/lexicon.h"
#include "zechomat/screen_test.h"
#include "zechomat/shell/program.h"

namespace lexicon_test {

// One 73-byte record.
inline std::string Record(const std::string& text, int start, int lines, int link = 0) {
  std::string r = text;
  r.resize(67, ' ');
  for (int v : {start, lines, link}) {
    r += static_cast<char>(v & 0xFF);
    r += static_cast<char>(v >> 8 & 0xFF);
  }
  return r;
}

struct Article {
  int lines;
  std::vector<std::pair<int, int>> links = {};  // (line of the article from 0, target)
};

// Articles one after another from line 1; line n reads "LINE n".
inline std::string Lexicon(const std::vector<Article>& articles) {
  std::string bytes;
  int start = 1;
  for (const Article& a : articles) {
    for (int i = 0; i < a.lines; ++i) {
      int link = 0;
      for (auto [at, target] : a.links)
        if (at == i) link = target;
      bytes += Record("LINE " + std::to_string(start + i), start, a.lines, link);
    }
    start += a.lines;
  }
  return bytes;
}

class LexiconTest : public testing::Test {
 protected:
  void PowerOn(host::Settings s = {}) {
    dir_ = testing_support::TempDir(testing::UnitTest::GetInstance()->current_test_info()->name());
    s.drives[2] = dir_;
    if (s.printer == host::Options::Printer::kFile) s.printerTarget = dir_ + "/printer.out";
    ASSERT_TRUE(testing_support::PowerOnInGraphics(s));
    StartToolkit();
    MouseReset();
    OpenPrinterFile();
    ProgramModule().ProgramDir = "C:\\";
    tracePath_ = dir_ + "/trace.jsonl";
    testing_support::OpenTrace(tracePath_);
  }
  void SetUp() override { PowerOn(); }
  void TearDown() override {
    pc::SetHost(nullptr);
    pc::trace::Close();
    ServicesModule().PrinterFile.Close();
  }

  void WriteLexicon(const std::string& bytes) {
    std::ofstream(dir_ + "/ZECHOMAT.LEX", std::ios::binary) << bytes;
  }

  // Runs the viewer under `script`; it must have closed when the script ends.
  void View(const std::string& script) {
    EXPECT_TRUE(screen_test::RunsToEnd(bac_test::Paced(script), ShowLexicon))
        << "the viewer did not close";
  }

  // The trace so far; the trace goes on in a new file.
  std::vector<nlohmann::json> Trace() {
    pc::trace::Close();
    auto lines = testing_support::ReadJsonLines(tracePath_);
    tracePath_ += "+";
    testing_support::OpenTrace(tracePath_);
    return lines;
  }
  std::vector<std::string> Texts() { return TextsOf(Trace()); }
  static std::vector<std::string> TextsOf(const std::vector<nlohmann::json>& trace) {
    std::vector<std::string> out;
    for (const auto& l : trace)
      if (l["op"] == "text") out.push_back(l["text"]);
    return out;
  }

  int Top() const { return LexiconModule().History[LexiconModule().HistoryLevel]; }

  std::string dir_, tracePath_;
};

}  // namespace lexicon_test
