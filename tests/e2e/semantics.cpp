// SPDX-License-Identifier: GPL-2.0-or-later
// The screen's meaning as the headless host dumps it (the `semantics` step),
// for every screen of both programs, against values worked out by hand; and
// the announcements RETROPC_SEMANTICS writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/headless.h"
#include "zechomat/bac_paced.h"

namespace ts = testing_support;
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

struct Outcome {
  std::string dir;
  json tree;
  std::vector<json> announcements;
};

// Runs `program` with `script` and then the `semantics` step.
Outcome RunTo(const std::string& name, const std::string& program, const std::string& script) {
  Outcome run;
  run.dir = ts::CopyOfDisk("semantics_" + name);
  const std::string dump = run.dir + "/meaning.json";
  ts::RunHeadless(
      run.dir + "/" + program, bac_test::Paced(script + "semantics " + dump + "\n"),
      {{"RETROPC_DATE", "1995-12-24"}, {"RETROPC_SEMANTICS", run.dir + "/announcements.jsonl"}});
  run.tree = ts::ReadJson(dump);
  run.announcements = ts::ReadJsonLines(run.dir + "/announcements.jsonl");
  return run;
}

void Walk(const json& node, const std::function<void(const json&)>& visit) {
  visit(node);
  if (node.contains("children"))
    for (const json& c : node["children"]) Walk(c, visit);
}

// The newest node of `role` named `name`; null when there is none.
json Find(const json& tree, const std::string& role, const std::string& name) {
  json found;
  Walk(tree, [&](const json& n) {
    if (n.value("role", "") == role && n.value("name", "") == name) found = n;
  });
  return found;
}

std::string Joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : "|") + p;
  return out;
}

// What a check reads of the tree `tree` at the node of `role` and `name`:
//   value     the node's value
//   lines N   its first N lines
//   count     how many nodes of that role and name there are
//   children  the names of its children (a list's rows, a dialog's controls)
//   selected  the name of its selected row
//   column N  the cells of column N of its rows (from 0)
//   editing   "value|cursor|insert" while edited, "-" when not
//   focus     role and name of the node the focus is on ("role" and "name" unused)
//   highlight, field  the text screen's highlighted line and edited field
//   row N     row N (from 1) of the text screen
std::string Read(const json& tree, const std::string& role, const std::string& name,
                 const std::string& what) {
  if (what == "count") {
    int n = 0;
    Walk(tree,
         [&](const json& m) { n += m.value("role", "") == role && m.value("name", "") == name; });
    return std::to_string(n);
  }
  if (what == "focus") {
    std::string out = "none";
    Walk(tree, [&](const json& m) {
      if (m.contains("id") && tree["focus"] == m["id"])
        out = m["role"].get<std::string>() + " " + m["name"].get<std::string>();
    });
    return out;
  }
  if (what == "highlight")
    return tree["highlight"].is_null() ? "none" : tree["highlight"]["text"].get<std::string>();
  if (what == "field")
    return tree["field"].is_null() ? "none" : tree["field"]["value"].get<std::string>();
  if (what.rfind("row ", 0) == 0) return tree["rows"][std::stoi(what.substr(4)) - 1];
  const json node = Find(tree, role, name);
  if (node.is_null()) return "absent";
  if (what == "value") return node["value"];
  if (what.rfind("lines ", 0) == 0) {
    const std::string value = node["value"];
    size_t end = 0;
    for (int n = std::stoi(what.substr(6)); n > 0 && end < value.size(); --n) {
      end = value.find('\n', end);
      if (end == std::string::npos) break;
      if (n > 1) ++end;
    }
    return value.substr(0, end);
  }
  std::vector<std::string> parts;
  if (what == "children") {
    for (const json& c : node["children"]) parts.push_back(c["name"]);
  } else if (what == "selected") {
    for (const json& c : node["children"])
      if (c["selected"]) parts.push_back(c["name"]);
  } else if (what.rfind("column ", 0) == 0) {
    const int column = std::stoi(what.substr(7));
    for (const json& c : node["children"]) parts.push_back(c["cells"][column]);
    return [&] {
      std::string out;
      for (const std::string& p : parts) out += (out.empty() ? "" : " ") + p;
      return out;
    }();
  } else if (what == "editing") {
    if (!node["editing"]) return "-";
    return node["value"].get<std::string>() + "|" + std::to_string(node["cursor"].get<int>()) +
           "|" + (node["insert"] ? "insert" : "overwrite");
  } else {
    return "unknown check " + what;
  }
  return Joined(parts);
}

struct Check {
  std::string role, name, what, expected;
};

struct Screen {
  std::string name, program, script;
  std::vector<Check> checks;
};

const std::string kLoadMuster1 = "key Ctrl-L\nkey Ctrl-E\ntype MUSTER1\nkey Enter\n";
const std::string kBlut = "click 215 45\n";

// MUSTER1: a man of 88 kg and 182 cm (distribution factor 0.68, 8 level points
// an hour broken down); a Mass of 6 % beer adds 600 / 100 * 95 / 59.84 * 5 =
// 47.6, so 48 points, in hours 1, 2 and 4, a 2 cl Obstler of 40 % adds 6.35,
// so 6, in hours 5 and 6. Points / 50 are per mille.
const std::string kMuster1Curve =
    "0,96 1,76 1,60 2,40 2,36 2,32 2,16 2,00 1,84 1,68 1,52 1,36 1,20 1,04 0,88 0,72 "
    "0,56 0,40 0,24 0,08 0,00 0,00 0,00 0,00";

const std::vector<Screen> kScreens = {
    {"main",
     "ZECHOMAT.EXE",
     "",
     {{"value", "Datei", "value", "NONAME"},
      {"value", "Datum", "value", "24.12.1995"},
      {"text", "Tasten", "value", "CTRL-R RECHNER, CTRL-L LADEN, CTRL-S SPEICHERN"},
      {"button", "Laden", "count", "1"},
      {"button", "Rechner", "count", "1"},
      {"status", "", "value", ""},
      {"", "", "focus", "none"}}},
    {"file_list",
     "ZECHOMAT.EXE",
     "key Ctrl-L\n",
     {{"dialog", "LADEN", "children", "Schließen|Nach oben|Nach unten|Laden|Dateiname|Dateien"},
      {"list", "Dateien", "count", "1"},
      {"textbox", "Dateiname", "value", ""},
      {"text", "Tasten", "value", "CTRL-E EDIT, ESC-EXIT"}}},
    {"file_list_typing",
     "ZECHOMAT.EXE",
     "key Ctrl-L\nkey Ctrl-E\ntype MUS\n",
     {{"textbox", "Dateiname", "editing", "MUS|3|overwrite"},
      {"", "", "focus", "textbox Dateiname"}}},
    {"muster1_loaded",
     "ZECHOMAT.EXE",
     kLoadMuster1,
     {{"value", "Datei", "value", "MUSTER1"},
      {"status", "", "value", "OK - DATEN IM SPEICHER"},
      {"dialog", "LADEN", "count", "0"},
      {"list", "Dateien", "count", "0"},
      {"button", "Laden", "count", "1"}}},
    {"blood_alcohol",
     "ZECHOMAT.EXE",
     kLoadMuster1 + kBlut,
     {{"value", "Höchstwert in Promille", "value", "2,40"},
      {"table", "Blutalkohol im Verlauf", "column 0",
       "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24"},
      {"table", "Blutalkohol im Verlauf", "column 1", kMuster1Curve},
      {"table", "Blutalkohol im Verlauf", "column 2",
       "1 1 0 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0"},
      {"table", "Blutalkohol im Verlauf", "column 4",
       "0 0 0 0 1 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0"},
      {"value", "Gewicht in kg", "value", "88"},
      {"value", "Größe in cm", "value", "182"},
      {"value", "Geschlecht", "value", "männlich"},
      {"button", "Stunde 24", "count", "1"},
      {"button", "Zurücksetzen", "count", "1"},
      {"", "", "focus", "dialog BLUTALKOHOLKONZENTRATION / ZEIT"},
      {"text", "Tasten", "value", "CTRL-R RECHNER, ESC-EXIT"}}},
    {"person",
     "ZECHOMAT.EXE",
     kLoadMuster1 + kBlut + "click 600 165\n",
     {{"dialog", "PERSON", "children",
       "Schließen|Gewicht in kg|Größe in cm|Geschlecht|Gewicht weniger|Gewicht mehr|"
       "Größe weniger|Größe mehr|Durchschnitt|Frau|Mann"},
      {"value", "Gewicht in kg", "value", "88"},
      {"value", "Größe in cm", "value", "182"},
      {"value", "Geschlecht", "value", "männlich"},
      {"", "", "focus", "dialog PERSON"}}},
    // Two steps down and a woman: 84 kg; then the curve is drawn anew.
    {"person_changed",
     "ZECHOMAT.EXE",
     kLoadMuster1 + kBlut + "click 600 165\nclick 220 255\nclick 220 255\nclick 360 335\n",
     {{"value", "Gewicht in kg", "value", "84"}, {"value", "Geschlecht", "value", "weiblich"}}},
    // 84 kg, a woman (factor 0.55, 6 points an hour): a Mass adds 570 / 46.2 * 5
    // = 61.7, so 62, an Obstler 76 / 46.2 * 5 = 8.2, so 8: 62, 118, 112, 168,
    // 170, 172; the peak 172 / 50 = 3.44.
    {"person_closed",
     "ZECHOMAT.EXE",
     kLoadMuster1 + kBlut + "click 600 165\nclick 220 255\nclick 220 255\nclick 360 335\nkey Esc\n",
     {{"dialog", "PERSON", "count", "0"},
      {"value", "Höchstwert in Promille", "value", "3,44"},
      {"value", "Gewicht in kg", "value", "84"},
      {"value", "Geschlecht", "value", "weiblich"}}},
    {"drink",
     "ZECHOMAT.EXE",
     kLoadMuster1 + kBlut + "click 415 165\n",
     {{"dialog", "GETRÄNKE SPEZIFIKATION", "count", "1"},
      {"value", "Bier, Glasgröße in cl", "value", "100"},
      {"value", "Bier, Alkoholgehalt in %", "value", "6"},
      {"button", "Glasgröße weniger", "count", "1"},
      {"button", "Alkoholgehalt mehr", "count", "1"}}},
    {"consumption",
     "ZECHOMAT.EXE",
     kLoadMuster1 + kBlut + "click 123 405\nclick 410 255\n",
     {{"dialog", "KONSUM STUNDE 4", "count", "1"},
      {"value", "Bier, Gläser", "value", "2"},
      {"value", "Wein, Gläser", "value", "0"},
      {"value", "Klarer, Gläser", "value", "0"},
      {"button", "Klarer mehr", "count", "1"}}},
    {"reset_question",
     "ZECHOMAT.EXE",
     kLoadMuster1 + kBlut + "click 565 165\n",
     {{"dialog", "ALLE DATEN ZURÜCKSETZEN", "children", "Ja|Nein"},
      {"", "", "focus", "dialog ALLE DATEN ZURÜCKSETZEN"}}},
    // The question restores what it covered: the curve and its buttons are back.
    {"reset_refused",
     "ZECHOMAT.EXE",
     kLoadMuster1 + kBlut + "click 565 165\nkey N\n",
     {{"dialog", "ALLE DATEN ZURÜCKSETZEN", "count", "0"},
      {"table", "Blutalkohol im Verlauf", "column 1", kMuster1Curve},
      {"button", "Stunde 7", "count", "1"},
      {"value", "Datei", "value", "MUSTER1"}}},
    {"calculator",
     "ZECHOMAT.EXE",
     "key Ctrl-R\ntype 12+30\nkey Enter\n",
     {{"dialog", "Taschenrechner", "children",
       "Aus|Rücktaste|Löschen|Prozent|Mal|Geteilt durch|7|8|9|Minus|4|5|6|Plus|1|2|3|Gleich|0|"
       "Komma|Anzeige"},
      {"value", "Anzeige", "value", "42"},
      {"status", "", "value", "BITTE ZAHLENTASTEN VERWENDEN - ESC=EXIT"}}},
    // Opened over the toolbar from the blood-alcohol window, the calculator
    // covers LOAD to TRECH and part of the window; END stays.
    {"calculator_over_toolbar",
     "ZECHOMAT.EXE",
     kBlut + "click 530 165\n",
     {{"button", "Beenden", "count", "1"},
      {"button", "Laden", "count", "0"},
      {"button", "Rechner", "count", "0"},
      {"dialog", "BLUTALKOHOLKONZENTRATION / ZEIT", "count", "0"},
      {"", "", "focus", "dialog Taschenrechner"}}},
    // Closed, it gives all of them back.
    {"calculator_closed",
     "ZECHOMAT.EXE",
     kBlut + "click 530 165\nkey Esc\n",
     {{"dialog", "Taschenrechner", "count", "0"},
      {"button", "Laden", "count", "1"},
      {"button", "Rechner", "count", "2"},
      {"dialog", "BLUTALKOHOLKONZENTRATION / ZEIT", "count", "1"},
      {"value", "Höchstwert in Promille", "value", "0,00"},
      {"", "", "focus", "dialog BLUTALKOHOLKONZENTRATION / ZEIT"}}},
    {"save_name",
     "ZECHOMAT.EXE",
     kLoadMuster1 + "key Ctrl-S\n",
     {{"dialog", "SPEICHERN", "children", "Schließen|Speichern|Dateiname"},
      {"textbox", "Dateiname", "value", "MUSTER1"},
      {"textbox", "Dateiname", "editing", "-"}}},
    {"save_name_editing",
     "ZECHOMAT.EXE",
     kLoadMuster1 + "key Ctrl-S\nkey Ctrl-E\nkey Ctrl-L\ntype ABEND\nkey Ins\n",
     {{"textbox", "Dateiname", "editing", "ABEND|5|insert"},
      {"value", "Datum", "count", "0"},
      {"value", "Freie Zeichen", "value", "3"}}},
    {"saved",
     "ZECHOMAT.EXE",
     kLoadMuster1 + "key Ctrl-S\nkey Ctrl-E\nkey Ctrl-L\ntype ABEND\nkey Enter\nkey Enter\n",
     {{"dialog", "SPEICHERN", "count", "0"},
      {"value", "Datei", "value", "ABEND"},
      {"status", "", "value", "OK: DATEN GESPEICHERT"},
      {"value", "Datum", "value", "24.12.1995"}}},
    {"info_page_1",
     "ZECHOMAT.EXE",
     "click 145 45\n",
     {{"dialog", "PROGRAMM-INFO", "children", "Schließen|Zurück|Weiter|Seite 1 von 3"},
      {"text", "Seite 1 von 3", "value",
       "PROGRAMM ....... Z E C H O M A T\nVERSION ........ 1.01\n"
       "PROGRAMM VON.... HANS FELDKIRCHNER\nDESIGN,ICONS.... JÖRG SCHWAIGHOFER"}}},
    {"info_page_2",
     "ZECHOMAT.EXE",
     "click 145 45\nkey Down\n",
     {{"text", "Seite 1 von 3", "count", "0"},
      {"text", "Seite 2 von 3", "value",
       "   DIESES PROGRAMM WURDE IHNEN\n     ÜBERREICHT VON DER FIRMA\nMoosgrund GmbH"}}},
    {"info_closed",
     "ZECHOMAT.EXE",
     "click 145 45\nkey Esc\n",
     {{"dialog", "PROGRAMM-INFO", "count", "0"},
      {"text", "Seite 1 von 3", "count", "0"},
      {"button", "Info", "count", "1"}}},
    // The lexicon's index: its links are buttons.
    {"lexicon",
     "ZECHOMAT.EXE",
     "click 180 45\n",
     {{"dialog", "MINI-LEXIKON", "count", "1"},
      {"button", "- SO RECHNET ZECHOMAT", "count", "1"},
      {"button", "- DIE WIDMARK-FORMEL", "count", "1"},
      {"button", "Zeile weiter", "count", "1"},
      {"text", "Tasten", "value", "F10 INDEX, CTRL-D DRUCKEN, ESC-EXIT"}}},
    // A link followed: the article's page with its own link, the index's gone.
    {"lexicon_link",
     "ZECHOMAT.EXE",
     "click 180 45\nclick 300 295\n",
     {{"button", "- SO RECHNET ZECHOMAT", "count", "0"},
      {"button", "-> SIEHE: DIE WIDMARK-FORMEL", "count", "1"},
      {"text", "Artikel", "lines 8",
       "\n SO RECHNET ZECHOMAT\n -------------------\n"
       " ZECHOMAT SCHÄTZT DIE BLUTALKOHOLKONZENTRATION AM ENDE JEDER DER\n"
       " 24 STUNDEN DES BEOBACHTETEN ZEITRAUMS. STUNDE 1 IST DIE ERSTE\n"
       " STUNDE, EINE UHRZEIT KENNT DAS PROGRAMM NICHT.\n\n"
       " FÜR JEDE STUNDE ZÄHLT ES DIE GLÄSER ALLER DREI GETRÄNKEARTEN"}}},
    {"install_menu",
     "INSTALL.EXE",
     "",
     {{"list", "Menü", "children",
       "Programm installieren|Dokumentation anzeigen|Dokumentation drucken|"
       "Autoren-Kontaktadresse|Installation beenden"},
      {"list", "Menü", "selected", "Programm installieren"},
      {"", "", "highlight", "PROGRAMM  INSTALLIEREN"},
      {"", "", "field", "none"},
      {"", "", "focus", "option Programm installieren"}}},
    {"install_menu_down",
     "INSTALL.EXE",
     "key Down\n",
     {{"list", "Menü", "selected", "Dokumentation anzeigen"},
      {"", "", "highlight", "DOKUMENTATION ANZEIGEN"}}},
    {"install_path",
     "INSTALL.EXE",
     "key Enter\n",
     {{"list", "Menü", "count", "0"},
      {"value", "Quellverzeichnis", "value", "C:\\"},
      {"textbox", "Zielverzeichnis", "editing", "C:\\ZECHOMAT\\|12|overwrite"},
      {"", "", "field", "C:\\ZECHOMAT\\"},
      {"status", "", "value", "PFAD EINGEBEN oder [ESC]"},
      {"", "", "focus", "textbox Zielverzeichnis"}}},
    {"install_question",
     "INSTALL.EXE",
     "key Enter\nkey Ctrl-L\ntype C:\\NEU\\\nkey Enter\n",
     {{"dialog", "VERZEICHNIS NEU ANLEGEN", "count", "1"},
      {"textbox", "Zielverzeichnis", "editing", "-"},
      {"textbox", "Zielverzeichnis", "value", "C:\\NEU\\"},
      {"", "", "focus", "dialog VERZEICHNIS NEU ANLEGEN"}}},
    {"install_manual",
     "INSTALL.EXE",
     "key Down\nkey Enter\n",
     {{"list", "Menü", "count", "0"},
      {"", "", "row 2",
       "============================================================================"},
      {"", "", "row 3", "                    Z E C H O M A T   1.01   -   HANDBUCH"},
      {"", "", "row 25",
       " [PFEIL OBEN] & [PFEIL UNTEN] = SCROLLEN" + std::string(24, ' ') + "[ESC] = MENUE"}}},
};

TEST(Semantics, EveryScreenMeansWhatItShows) {
  for (const Screen& screen : kScreens) {
    const Outcome run = RunTo(screen.name, screen.program, screen.script);
    ASSERT_TRUE(run.tree.is_object()) << screen.name << ": no dump";
    for (const Check& c : screen.checks)
      EXPECT_EQ(Read(run.tree, c.role, c.name, c.what), c.expected)
          << screen.name << ": " << c.what << " of " << c.role << " \"" << c.name << "\"";
  }
}

// The announcements of an evening: each new status text once, however often
// the hover help writes it, the dialogs as they open, the peak after every
// computation, the question at once.
TEST(Semantics, AnnouncesWhatIsNew) {
  const Outcome run = RunTo("announcements", "ZECHOMAT.EXE",
                            "move 60 45\nmove 65 45\nmove 70 50\n" + kLoadMuster1 + kBlut +
                                "click 565 165\nkey N\nkey Esc\nkey Ctrl-R\ntype 6*7\nkey Enter\n");
  std::vector<std::string> seen;
  for (const json& a : run.announcements)
    seen.push_back(a["kind"].get<std::string>() + "/" + a["live"].get<std::string>() + ": " +
                   a["text"].get<std::string>());
  const std::vector<std::string> expected = {
      "status/polite: DATEN LADEN..",
      "dialog/polite: LADEN",
      "status/polite: BITTE WARTEN, LADE DATEI..",
      "status/polite: OK - DATEN IM SPEICHER",
      "dialog/polite: BLUTALKOHOLKONZENTRATION / ZEIT",
      "result/polite: Höchstwert 2,40 Promille",
      "question/assertive: ALLE DATEN ZURÜCKSETZEN",
      "status/polite: BITTE ZAHLENTASTEN VERWENDEN - ESC=EXIT",
      "dialog/polite: Taschenrechner",
      "result/polite: Ergebnis 42",
  };
  EXPECT_EQ(seen, expected);
  for (size_t i = 1; i < run.announcements.size(); ++i)
    EXPECT_LE(run.announcements[i - 1]["t"], run.announcements[i]["t"]);
}

// An error is announced at once.
TEST(Semantics, AnErrorIsAnnouncedAtOnce) {
  const Outcome run =
      RunTo("error", "ZECHOMAT.EXE", "key Ctrl-L\nkey Ctrl-E\ntype FEHLT\nkey Enter\n");
  ASSERT_FALSE(run.announcements.empty());
  EXPECT_EQ(run.announcements.back()["kind"], "error");
  EXPECT_EQ(run.announcements.back()["live"], "assertive");
  EXPECT_EQ(run.announcements.back()["text"], "FEHLER: DATEI KANN NICHT GEÖFFNET WERDEN..");
}

}  // namespace
