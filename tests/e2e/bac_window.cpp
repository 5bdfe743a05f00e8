// SPDX-License-Identifier: GPL-2.0-or-later
// The blood-alcohol window in the whole program: an evening entered through
// the dialogs, the reset, the hour strip and closing the window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/headless.h"
#include "zechomat/bac_paced.h"

namespace ts = testing_support;

namespace {

constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kDesktop = 0x8E8E8E;    // colour 6, (35, 35, 35)
constexpr uint32_t kHighlight = 0xCBA200;  // colour 14, (50, 40, 0)

struct Outcome {
  ts::RunResult result;
  std::string dir;
  std::vector<nlohmann::json> texts;  // the trace's text lines

  // The texts in `colour`, in the order drawn.
  std::vector<std::string> In(int colour) const {
    std::vector<std::string> out;
    for (const auto& t : texts)
      if (t["colour"] == colour) out.push_back(t["text"]);
    return out;
  }
  ts::Image Shot(const std::string& name) const {
    ts::Image image;
    EXPECT_TRUE(ts::ReadPng(dir + "/" + name, image)) << name;
    return image;
  }
};

// Runs ZECHOMAT with `script`; %D in the script is the run's own directory.
Outcome RunZechomat(const std::string& name, std::string script) {
  Outcome run;
  run.dir = ts::TempDir(name);
  for (size_t at; (at = script.find("%D")) != std::string::npos;) script.replace(at, 2, run.dir);
  run.result = ts::RunHeadless(std::string(DISK_DIR) + "/ZECHOMAT.EXE", bac_test::Paced(script),
                               {{"RETROPC_TRACE", run.dir + "/trace.jsonl"}});
  for (const auto& line : ts::ReadJsonLines(run.dir + "/trace.jsonl"))
    if (line["op"] == "text") run.texts.push_back(line);
  return run;
}

int Count(const std::vector<std::string>& texts, const std::string& text) {
  int n = 0;
  for (const auto& t : texts) n += t == text;
  return n;
}

// Index of the last occurrence of `text`, or -1.
int Last(const std::vector<std::string>& texts, const std::string& text) {
  for (int i = static_cast<int>(texts.size()) - 1; i >= 0; --i)
    if (texts[i] == text) return i;
  return -1;
}

std::string Repeat(const std::string& step, int n) {
  std::string script;
  for (int i = 0; i < n; ++i) script += step + "\n";
  return script;
}

TEST(BacWindow, AWholeEvening) {
  const Outcome run = RunZechomat(
      "bac_evening",
      // The window; a woman of 60 kg; beer in 30 cl glasses; a wine in hour 1, two beers in hour 3.
      "click 215 45\n"
      "click 600 165\nclick 360 335\n" +
          Repeat("click 220 255", 10) +
          "key Esc\n"
          "click 415 165\n" +
          Repeat("click 220 275", 20) +
          "key Esc\n"
          "click 50 400\nclick 410 295\nkey Esc\n"
          "click 100 400\nclick 410 255\nclick 410 255\nkey Enter\n"
          "shot %D/curve.png\n"
          "key Esc\n"
          "shot %D/closed.png\n"
          "state %D/state.json\n"
          "click 25 45\n");
  ASSERT_EQ(run.result.status, 0) << run.result.err;

  // 36 for the wine; 30; 59 after the beers; then 6 less each hour down to 0 at hour 13.
  const int levels[] = {36, 30, 59, 53, 47, 41, 35, 29, 23, 17, 11, 5, 0};
  const ts::Image curve = run.Shot("curve.png");
  EXPECT_EQ(curve.At(41, 390), kHighlight);
  for (int h = 1; h <= 24; ++h) {
    const int level = h <= 13 ? levels[h - 1] : 0;
    EXPECT_EQ(curve.At(41 + 24 * h, 390 - level), kHighlight) << "hour " << h;
  }
  EXPECT_EQ(curve.At(89, 300), kDesktop);  // grid between the curve points

  // "1.18": the first "1" lit in column 5 rows 2..8, the "8" in column 3; row 1 dark.
  for (int r = 2; r <= 8; ++r) {
    EXPECT_EQ(curve.At(460 + 28 + 20 + 1, 195 + 4 * r + 1), kHighlight) << r;
    EXPECT_EQ(curve.At(460 + 112 + 12 + 1, 195 + 4 * r + 1), kHighlight) << r;
  }
  EXPECT_EQ(curve.At(460 + 112 + 12 + 1, 195 + 4 + 1), kBlack);
  EXPECT_EQ(curve.At(460 + 112 + 12 + 1, 195 + 36 + 1), kBlack);

  const std::vector<std::string> highlighted = run.In(14);
  const int weight = Last(highlighted, "WEIGHT  60");
  ASSERT_GE(weight, 0);
  ASSERT_LT(weight + 2, static_cast<int>(highlighted.size()));
  EXPECT_EQ(highlighted[weight + 1], "SIZE   180");
  EXPECT_EQ(highlighted[weight + 2], "SEX FEMALE");

  const std::vector<std::string> light = run.In(7);
  EXPECT_EQ(Count(light, "BLUTALKOHOLKONZENTRATION / ZEIT"), 1);
  EXPECT_EQ(Count(light, "PERSON"), 1);
  EXPECT_EQ(Count(light, "GETRÄNKE SPEZIFIKATION"), 1);
  EXPECT_EQ(Count(light, "KONSUM STUNDE 1"), 1);
  EXPECT_EQ(Count(light, "KONSUM STUNDE 3"), 1);
  EXPECT_EQ(Last(light, "60"), Last(light, "GETRÄNKE SPEZIFIKATION") - 1);  // weight field
  EXPECT_GE(Last(light, "30"), 0);                                          // glass field

  // Closed: the window's area is desktop again and the main help bar is back.
  const ts::Image closed = run.Shot("closed.png");
  for (auto [x, y] : {std::pair{10, 120}, {300, 300}, {630, 430}, {65, 354}})
    EXPECT_EQ(closed.At(x, y), kDesktop) << x << "," << y;
  // After the window's last caption (hour "24" of its strip) comes the main help bar.
  const std::vector<std::string> black = run.In(0);
  const int bar = Last(black, "CTRL-R RECHNER");
  ASSERT_GT(bar, Last(black, "24"));
  ASSERT_GE(black.size(), bar + 3u);
  EXPECT_EQ(black[bar + 1], "CTRL-L LADEN");
  EXPECT_EQ(black[bar + 2], "CTRL-S SPEICHERN");
  const nlohmann::json state = ts::ReadJson(run.dir + "/state.json");
  EXPECT_EQ(state["mouse"]["range"], nlohmann::json::array({0, 0, 639, 479}));
}

TEST(BacWindow, ResetOnlyAfterYes) {
  const Outcome run = RunZechomat("bac_reset",
                                  "click 215 45\n"
                                  "click 70 400\n" +
                                      Repeat("click 410 255", 3) +
                                      "key Esc\n"
                                      "shot %D/before.png\n"
                                      "click 565 165\nkey n\n"
                                      "shot %D/no.png\n"
                                      "click 565 165\nkey j\n"
                                      "shot %D/yes.png\n"
                                      "key Esc\nclick 25 45\n");
  ASSERT_EQ(run.result.status, 0) << run.result.err;
  const ts::Image before = run.Shot("before.png");
  const ts::Image no = run.Shot("no.png");
  const ts::Image yes = run.Shot("yes.png");
  ASSERT_EQ(no.pixels.size(), before.pixels.size());
  EXPECT_TRUE(no.pixels == before.pixels);    // the question leaves no trace, the curve stays
  EXPECT_EQ(before.At(89, 338), kHighlight);  // three beers in hour 2: 52
  EXPECT_NE(yes.At(89, 338), kHighlight);
  for (int x = 41; x <= 617; ++x) ASSERT_EQ(yes.At(x, 390), kHighlight) << x;

  const std::vector<std::string> highlighted = run.In(14);
  EXPECT_EQ(Count(highlighted, "ALLE DATEN ZURÜCKSETZEN"), 2);
  // The name field is drawn at start-up and again after the yes.
  EXPECT_EQ(Count(run.In(0), "NONAME"), 2);
}

TEST(BacWindow, HourStripKeysAndCalculator) {
  const Outcome run = RunZechomat("bac_keys",
                                  "click 215 45\n"
                                  "click 64 400\nkey Esc\n"
                                  "click 65 400\nrclick\n"
                                  "click 615 400\nkey Enter\n"
                                  "key Enter\n"
                                  "click 41 395\nclick 170 205\n"
                                  "key Ctrl-R\nkey Esc\n"
                                  "click 530 165\nrclick\n"
                                  "rclick\n"
                                  "state %D/state.json\n"
                                  "click 25 45\n");
  ASSERT_EQ(run.result.status, 0) << run.result.err;
  std::vector<std::string> titles;
  for (const auto& t : run.In(7))
    if (t.rfind("KONSUM STUNDE ", 0) == 0) titles.push_back(t);
  // Enter in the window itself does nothing: the next click still opens hour 1.
  EXPECT_EQ(titles, (std::vector<std::string>{"KONSUM STUNDE 1", "KONSUM STUNDE 2",
                                              "KONSUM STUNDE 24", "KONSUM STUNDE 1"}));

  // Both calculators end with the window's help bar drawn again, then the main one.
  const std::vector<std::string> black = run.In(0);
  std::vector<std::string> bars;
  for (const auto& t : black)
    if (t == "CTRL-R RECHNER" || t == "C LÖSCHEN" || t == "CTRL-L LADEN") bars.push_back(t);
  EXPECT_EQ(bars, (std::vector<std::string>{"CTRL-R RECHNER", "CTRL-L LADEN",  // main screen
                                            "CTRL-R RECHNER",                  // window
                                            "C LÖSCHEN", "CTRL-R RECHNER",     // Ctrl-R
                                            "C LÖSCHEN", "CTRL-R RECHNER",     // TRECH icon
                                            "CTRL-R RECHNER", "CTRL-L LADEN"}));
  const nlohmann::json state = ts::ReadJson(run.dir + "/state.json");
  EXPECT_EQ(state["mouse"]["range"], nlohmann::json::array({0, 0, 639, 479}));
}

}  // namespace
