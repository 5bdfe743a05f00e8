// SPDX-License-Identifier: GPL-2.0-or-later
#include <string>

#include "common/text.h"
#include "platform/semantics.h"
#include "toolkit/draw.h"
#include "zechomat/shell/status.h"

void ShowDate() {
  DrawPanel(0, 0, 8, 500, 460, 639, 479, "DATUM " + TodayText());
  pc::semantics::Value({500, 460, 639, 479}, "Datum", TodayText());
}

void ShowNameField(std::string_view name) {
  DrawPanel(0, 0, 8, 508, 0, 639, 20, name);
  DescribeNameField(name);
}

void DescribeNameField(std::string_view name) {
  pc::semantics::Value({508, 0, 639, 20}, "Datei", name);
}
