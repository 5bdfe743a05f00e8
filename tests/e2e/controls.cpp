// SPDX-License-Identifier: GPL-2.0-or-later
// Every control a click works on every screen of ZECHOMAT is in the screen's
// meaning, and the middle of its described rectangle (where a keyboard
// navigator clicks) lies in the rectangle a click is tested in. The click
// rectangles are those the program's design gives each screen, written out
// here; the meaning is the headless `semantics` dump of the running program.
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/headless.h"
#include "zechomat/bac_paced.h"

namespace ts = testing_support;
using nlohmann::json;

namespace {

struct Rect {
  int x1, y1, x2, y2;
};

struct Clickable {
  std::string name;
  Rect hit;
};

struct Screen {
  std::string name;
  std::string script;  // opens the screen from the main screen
  std::string dialog;  // the newest dialog's name; empty: the main screen
  std::vector<Clickable> controls;
  friend void PrintTo(const Screen& s, std::ostream* os) { *os << s.name; }
};

const std::string kBlut = "click 215 45\n";

std::vector<Clickable> HourStrip() {
  std::vector<Clickable> hours;
  // A click at x on the strip (41, 395)-(615, 420) opens hour (x - 17) / 24.
  for (int h = 1; h <= 24; ++h)
    hours.push_back({"Stunde " + std::to_string(h),
                     {std::max(41, 24 * h + 17), 395, std::min(615, 24 * h + 40), 420}});
  return hours;
}

std::vector<Clickable> Plus(std::vector<Clickable> a, const std::vector<Clickable>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::vector<Clickable> CalculatorKeys(int x, int y) {
  struct Key {
    const char* name;
    Rect at;  // relative to the calculator's corner
  };
  const Key keys[] = {
      {"Aus", {20, 60, 85, 75}},      {"Rücktaste", {90, 60, 155, 75}},
      {"Löschen", {20, 80, 50, 100}}, {"Prozent", {55, 80, 85, 100}},
      {"Mal", {90, 80, 120, 100}},    {"Geteilt durch", {125, 80, 155, 100}},
      {"7", {20, 105, 50, 125}},      {"8", {55, 105, 85, 125}},
      {"9", {90, 105, 120, 125}},     {"Minus", {125, 105, 155, 125}},
      {"4", {20, 130, 50, 150}},      {"5", {55, 130, 85, 150}},
      {"6", {90, 130, 120, 150}},     {"Plus", {125, 130, 155, 150}},
      {"1", {20, 155, 50, 175}},      {"2", {55, 155, 85, 175}},
      {"3", {90, 155, 120, 175}},     {"Gleich", {125, 155, 155, 200}},
      {"0", {20, 180, 85, 200}},      {"Komma", {90, 180, 120, 200}},
  };
  std::vector<Clickable> out;
  for (const Key& k : keys)
    out.push_back({k.name, {x + k.at.x1, y + k.at.y1, x + k.at.x2, y + k.at.y2}});
  return out;
}

const std::vector<Screen>& Screens() {
  static const std::vector<Screen> screens = {
      {"Main",
       "",
       "",
       {{"Schließen", {0, 0, 30, 20}},
        {"Beenden", {10, 30, 40, 60}},
        {"Laden", {45, 30, 75, 60}},
        {"Speichern", {80, 30, 110, 60}},
        {"Info", {130, 30, 160, 60}},
        {"Lexikon", {165, 30, 195, 60}},
        {"Blutalkohol", {200, 30, 230, 60}},
        {"Rechner", {235, 30, 265, 60}}}},
      {"ProductInfo",
       "click 145 45\n",
       "PROGRAMM-INFO",
       {{"Schließen", {155, 145, 180, 165}},
        {"Zurück", {165, 270, 195, 300}},
        {"Weiter", {205, 270, 235, 300}}}},
      {"BloodAlcohol", kBlut, "BLUTALKOHOLKONZENTRATION / ZEIT",
       Plus({{"Schließen", {10, 120, 35, 140}},
             {"Bier", {400, 150, 430, 180}},
             {"Wein", {435, 150, 465, 180}},
             {"Klarer", {470, 150, 500, 180}},
             {"Rechner", {515, 150, 545, 180}},
             {"Zurücksetzen", {550, 150, 580, 180}},
             {"Person", {585, 150, 615, 180}}},
            HourStrip())},
      {"Consumption",
       kBlut + "click 124 407\n",
       "KONSUM STUNDE 4",
       {{"Schließen", {165, 200, 190, 220}},
        {"Bier weniger", {215, 240, 240, 270}},
        {"Bier mehr", {395, 240, 420, 270}},
        {"Wein weniger", {215, 280, 240, 310}},
        {"Wein mehr", {395, 280, 420, 310}},
        {"Klarer weniger", {215, 320, 240, 350}},
        {"Klarer mehr", {395, 320, 420, 350}}}},
      {"Person",
       kBlut + "click 600 165\n",
       "PERSON",
       {{"Schließen", {165, 200, 190, 220}},
        {"Gewicht weniger", {215, 240, 240, 270}},
        {"Gewicht mehr", {385, 240, 410, 270}},
        {"Größe weniger", {215, 280, 240, 310}},
        {"Größe mehr", {385, 280, 410, 310}},
        {"Frau", {345, 320, 375, 350}},
        {"Mann", {380, 320, 410, 350}},
        {"Durchschnitt", {175, 320, 340, 350}}}},
      {"DrinkSpecification",
       kBlut + "click 445 165\n",
       "GETRÄNKE SPEZIFIKATION",
       {{"Schließen", {165, 200, 190, 220}},
        {"Glasgröße weniger", {215, 260, 235, 290}},
        {"Glasgröße mehr", {390, 260, 410, 290}},
        {"Alkoholgehalt weniger", {215, 320, 235, 350}},
        {"Alkoholgehalt mehr", {390, 320, 410, 350}}}},
      {"ResetQuestion",
       kBlut + "click 565 165\n",
       "ALLE DATEN ZURÜCKSETZEN",
       {{"Ja", {180, 235, 280, 250}}, {"Nein", {360, 235, 460, 250}}}},
      {"CalculatorOfTheWindow", kBlut + "click 530 165\n", "Taschenrechner",
       CalculatorKeys(70, 40)},
      {"Calculator", "click 250 45\n", "Taschenrechner", CalculatorKeys(100, 150)},
      {"FileList",
       "click 60 45\n",
       "LADEN",
       {{"Schließen", {100, 155, 125, 175}},
        {"Nach oben", {330, 185, 360, 215}},
        {"Nach unten", {330, 310, 360, 340}},
        {"Laden", {330, 360, 360, 390}},
        {"Dateiname", {110, 375, 270, 390}}}},
      {"SaveName",
       "click 95 45\n",
       "SPEICHERN",
       {{"Schließen", {170, 185, 200, 205}},
        {"Speichern", {200, 220, 230, 250}},
        {"Dateiname", {200, 270, 440, 285}}}},
      {"Lexicon",
       "click 180 45\n",
       "MINI-LEXIKON",
       {{"Schließen", {10, 75, 35, 95}},
        {"Index", {180, 105, 245, 135}},
        {"Zurück", {250, 105, 315, 135}},
        {"Drucken", {320, 105, 350, 135}},
        {"Anfang", {360, 105, 390, 135}},
        {"Seite zurück", {395, 105, 425, 135}},
        {"Zeile zurück", {430, 105, 460, 135}},
        {"Zeile weiter", {470, 105, 500, 135}},
        {"Seite weiter", {505, 105, 535, 135}},
        {"Ende", {540, 105, 570, 135}}}},
  };
  return screens;
}

bool Clicked(const json& node) {
  const std::string role = node.value("role", "");
  return role == "button" || role == "textbox";
}

// The middle a navigator clicks at.
int MiddleX(const json& node) {
  return (node["rect"][0].get<int>() + node["rect"][2].get<int>()) / 2;
}
int MiddleY(const json& node) {
  return (node["rect"][1].get<int>() + node["rect"][3].get<int>()) / 2;
}

bool Holds(const Rect& r, int x, int y) { return r.x1 <= x && x <= r.x2 && r.y1 <= y && y <= r.y2; }

// The screen's own nodes: the newest dialog's children, or on the main
// screen the nodes outside every dialog.
std::vector<json> Scope(const json& tree, const std::string& dialog) {
  if (dialog.empty()) return tree["children"].get<std::vector<json>>();
  json newest;
  for (const json& n : tree["children"])
    if (n["role"] == "dialog") newest = n;
  if (newest.is_null() || newest["name"] != dialog) return {};
  return newest.value("children", json::array()).get<std::vector<json>>();
}

// The lexicon's links: the click follows the link on row (y - 144) / 16 of
// the text area (30, 144)-(570, 412), so the middle of a link must lie in it,
// on the row that shows the link's text.
void ExpectLinksFollowTheirRows(const std::vector<json>& nodes) {
  std::vector<std::string> lines;
  int links = 0;
  for (const json& n : nodes)
    if (n["role"] == "text" && n["name"] == "Artikel") {
      std::istringstream page(n["value"].get<std::string>());
      for (std::string line; std::getline(page, line);) lines.push_back(line);
    }
  for (const json& n : nodes) {
    if (!Clicked(n) || n.value("action", "") != "Verweis folgen") continue;
    ++links;
    const int x = MiddleX(n), y = MiddleY(n);
    SCOPED_TRACE(n["name"].get<std::string>());
    EXPECT_TRUE(Holds({30, 144, 570, 412}, x, y)) << x << ", " << y;
    const size_t row = static_cast<size_t>((y - 144) / 16);
    ASSERT_LT(row, lines.size());
    EXPECT_NE(lines[row].find(n["name"].get<std::string>()), std::string::npos) << lines[row];
  }
  EXPECT_GT(links, 0) << "the index page shows links";
}

class EveryControl : public testing::TestWithParam<Screen> {};

TEST_P(EveryControl, IsDescribedWithItsMiddleInItsClickArea) {
  const Screen& screen = GetParam();
  const std::string dir = ts::CopyOfDisk("controls_" + screen.name);
  const std::string dump = dir + "/meaning.json";
  ts::RunHeadless(dir + "/ZECHOMAT.EXE",
                  bac_test::Paced(screen.script + "semantics " + dump + "\n"),
                  {{"RETROPC_DATE", "1995-12-24"}});
  const std::vector<json> nodes = Scope(ts::ReadJson(dump), screen.dialog);
  ASSERT_FALSE(nodes.empty()) << "the screen " << screen.dialog << " is not open";

  std::set<std::string> listed;
  for (const Clickable& c : screen.controls) {
    SCOPED_TRACE(c.name);
    listed.insert(c.name);
    int found = 0;
    for (const json& n : nodes) {
      if (!Clicked(n) || n["name"] != c.name) continue;
      ++found;
      EXPECT_TRUE(Holds(c.hit, MiddleX(n), MiddleY(n)))
          << "described " << n["rect"] << ", middle " << MiddleX(n) << ", " << MiddleY(n)
          << ", clicked in " << c.hit.x1 << ", " << c.hit.y1 << ", " << c.hit.x2 << ", "
          << c.hit.y2;
    }
    EXPECT_EQ(found, 1) << "described " << found << " times";
  }
  // Nothing is described as clickable that the screen does not click.
  for (const json& n : nodes) {
    if (Clicked(n) && n.value("action", "") != "Verweis folgen") {
      EXPECT_TRUE(listed.contains(n["name"].get<std::string>()))
          << n["name"] << " at " << n["rect"];
    }
  }
  if (screen.name == "Lexicon") ExpectLinksFollowTheirRows(nodes);
}

INSTANTIATE_TEST_SUITE_P(Zechomat, EveryControl, testing::ValuesIn(Screens()),
                         [](const testing::TestParamInfo<Screen>& param) {
                           return param.param.name;
                         });

}  // namespace
