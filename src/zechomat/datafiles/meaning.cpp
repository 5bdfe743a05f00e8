// SPDX-License-Identifier: GPL-2.0-or-later
#include "zechomat/datafiles/meaning.h"

#include <utility>
#include <vector>

#include "platform/semantics.h"
#include "zechomat/datafiles/datafiles.h"

namespace sem = pc::semantics;

void DescribeFileRows(int selectedRow) {
  std::vector<sem::ListRow> rows;
  for (int r = 1; r <= 7 && FileListModule().TopIndex + r <= FileListModule().FileCount; ++r) {
    const FileEntry& entry = FileListModule().FileTable[FileListModule().TopIndex + r - 1];
    rows.push_back({{120, 208 + 16 * r, 223, 223 + 16 * r}, entry.BaseName + entry.Extension});
  }
  sem::List({110, 218, 275, 340}, "Dateien", std::move(rows), selectedRow - 1);
}
