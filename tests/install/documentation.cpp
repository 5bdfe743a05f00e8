// SPDX-License-Identifier: GPL-2.0-or-later
// The documentation viewer and printer.
#include "install/documentation.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "common/services.h"
#include "install/install_test.h"
#include "install/menu.h"
#include "install/procedure.h"
#include "platform/dos.h"

namespace {

using install_test::ScreenText;

class DocumentationTest : public install_test::InstallTest {
 protected:
  void Start(const std::string& name, host::Settings s = {}) {
    PowerOn(name, s);
    FindSourcePath();
  }
  // Writes ZECHOMAT.DOC on C: with `lines` lines "ZEILE n" ending in CR LF.
  void WriteDoc(int lines, const std::string& extra = "") {
    std::ofstream doc(dir_ + "/c/ZECHOMAT.DOC", std::ios::binary);
    for (int n = 1; n <= lines; ++n) doc << "ZEILE " << n << "\r\n";
    doc << extra;
  }
  // The text area's row (1..23), trimmed.
  std::string AreaRow(int row) {
    std::string s = ScreenText(row + 1);
    return s.substr(0, s.find_last_not_of(' ') + 1);
  }
};

TEST_F(DocumentationTest, ViewerScrollsAThirtyLineDocument) {
  Start("install_doc_scroll");
  WriteDoc(30);
  std::string script;
  for (int i = 0; i < 9; ++i) script += "key Down\n";
  script += "screen " + dir_ + "/down.json\nkey Up\nkey Up\nscreen " + dir_ + "/up.json\nkey Esc\n";
  EXPECT_TRUE(RunsToEnd(script, [] { ShowDocumentation(); }));
  nlohmann::json down = testing_support::ReadJson(dir_ + "/down.json");
  ASSERT_FALSE(down.is_null());
  for (int row = 1; row <= 22; ++row)
    EXPECT_EQ(down["rows"][row].get<std::string>().substr(0, 9),
              ("ZEILE " + std::to_string(row + 8) + "   ").substr(0, 9))
        << row;
  EXPECT_EQ(down["rows"][23], std::string(80, ' '));
  EXPECT_EQ(down["rows"][24].get<std::string>().substr(0, 40),
            " [PFEIL OBEN] & [PFEIL UNTEN] = SCROLLEN");
  EXPECT_EQ(down["rows"][24].get<std::string>().substr(64, 13), "[ESC] = MENUE");
  EXPECT_EQ(down["attrs"][24].get<std::string>().substr(0, 2), "13");
  EXPECT_EQ(down["attrs"][5].get<std::string>().substr(0, 2), "70");
  nlohmann::json up = testing_support::ReadJson(dir_ + "/up.json");
  ASSERT_FALSE(up.is_null());
  EXPECT_EQ(up["rows"][1].get<std::string>().substr(0, 8), "ZEILE 7 ");
  EXPECT_EQ(up["rows"][22].get<std::string>().substr(0, 8), "ZEILE 28");
  // Back at the menu afterwards.
  EXPECT_EQ(ScreenText(10, 27, 53), "  PROGRAMM  INSTALLIEREN   ");
}

TEST_F(DocumentationTest, ShortDocumentLongAndEmptyLines) {
  Start("install_doc_short");
  std::string longLine(100, 'L');
  longLine.replace(79, 1, "X");
  WriteDoc(3, "\r\n" + longLine + "\r\nENDE\x1AVERSTECKT\r\n");
  std::string script = "key Down\nkey Up\nscreen " + dir_ + "/doc.json\nkey Esc\n";
  EXPECT_TRUE(RunsToEnd(script, [] { ShowDocumentation(); }));
  nlohmann::json doc = testing_support::ReadJson(dir_ + "/doc.json");
  ASSERT_FALSE(doc.is_null());
  EXPECT_EQ(doc["rows"][1].get<std::string>().substr(0, 8), "ZEILE 1 ");
  EXPECT_EQ(doc["rows"][4], std::string(80, ' '));
  EXPECT_EQ(doc["rows"][5], longLine.substr(0, 80));
  EXPECT_EQ(doc["rows"][6].get<std::string>().substr(0, 5), "ENDE ");
  EXPECT_EQ(doc["rows"][7], std::string(80, ' '));
  int lines = 0;
  for (DocLine* l = DocumentationModule().DocHead; l; l = l->Next) ++lines;
  EXPECT_EQ(lines, 6);
  EXPECT_EQ(DocumentationModule().DocTail->Length, 4);
}

TEST_F(DocumentationTest, ViewingAgainUsesNoMoreMemory) {
  Start("install_doc_memory");
  WriteDoc(200);
  EXPECT_TRUE(RunsToEnd("key Esc\n", [] { ShowDocumentation(); }));
  long after = pc::dos::MemAvail();
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(RunsToEnd("key Esc\n", [] { ShowDocumentation(); }));
  EXPECT_EQ(pc::dos::MemAvail(), after);
}

TEST_F(DocumentationTest, MissingFileReturnsToTheMenu) {
  Start("install_doc_missing");
  EXPECT_TRUE(RunsToEnd("", [] { EXPECT_FALSE(LoadDocumentation()); }));
  EXPECT_EQ(DocumentationModule().DocHead, nullptr);
  EXPECT_EQ(ScreenText(10, 27, 53), "  PROGRAMM  INSTALLIEREN   ");
}

TEST_F(DocumentationTest, PrintsEveryLineWithAMarginAndStopsOnEsc) {
  host::Settings s;
  s.printer = host::Options::Printer::kFile;
  std::string out = testing_support::TempDir("install_doc_print_out") + "/lpt1.txt";
  s.printerTarget = out;
  Start("install_doc_print", s);
  std::string longLine(100, 'L');
  WriteDoc(2, longLine + "\r\n\r\nLETZTE\r\n");
  OpenPrinterFile();
  // Each line looks for a key; the wait lets those polls pass.
  EXPECT_TRUE(RunsToEnd("wait 100000\n", [] { PrintDocumentation(); }));
  std::string expected =
      "\r\n    ZEILE 1\r\n    ZEILE 2\r\n    " + longLine + "\r\n    \r\n    LETZTE\r\n";
  EXPECT_EQ(testing_support::ReadFile(out), expected);

  // Esc typed ahead is seen before the first line, which is still printed.
  std::filesystem::remove(out);
  EXPECT_TRUE(RunsToEnd("keys Esc\n", [] { PrintDocumentation(); }));
  EXPECT_EQ(testing_support::ReadFile(out), "\r\n    ZEILE 1\r\n");
}

}  // namespace
