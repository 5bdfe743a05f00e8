// SPDX-License-Identifier: GPL-2.0-or-later
#include "zechomat/app/meaning.h"

#include "platform/semantics.h"
#include "toolkit/controls.h"
#include "zechomat/app/toolbar.h"

namespace sem = pc::semantics;

void DescribeMainScreen() {
  sem::Screen("ZECHOMAT");
  DescribeControl(TitleCloseBox());
  for (const ToolbarButton& button : kToolbar) DescribeControl(button.control);
  sem::Text({360, 30, 620, 60}, "Logo", "Moosgrund GmbH");
}
