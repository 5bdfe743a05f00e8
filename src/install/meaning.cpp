// SPDX-License-Identifier: GPL-2.0-or-later
#include "install/meaning.h"

#include <utility>
#include <vector>

#include "install/procedure.h"
#include "platform/cp437.h"
#include "platform/semantics.h"

namespace sem = pc::semantics;

void DescribeMenu(int selected) {
  static constexpr const char* kEntries[5] = {
      "Programm installieren",  "Dokumentation anzeigen", "Dokumentation drucken",
      "Autoren-Kontaktadresse", "Installation beenden",
  };
  std::vector<sem::ListRow> rows;
  for (int n = 1; n <= 5; ++n) rows.push_back({{27, 9 + n, 53, 9 + n}, kEntries[n - 1]});
  sem::List({27, 10, 53, 14}, "Menü"_cp.view(), std::move(rows), selected - 1);
}

void DescribePaths() {
  sem::Value({29, 10, 63, 10}, "Quellverzeichnis", ProcedureModule().SourcePath);
  sem::Field({29, 12, 63, 12}, "Zielverzeichnis", "C:\\ZECHOMAT\\");
}
