// SPDX-License-Identifier: GPL-2.0-or-later
#include <string>

#include "common/text.h"
#include "platform/dos.h"

std::string TodayText() {
  pc::dos::Date d = pc::dos::GetDate();
  return NormaliseDate(std::to_string(d.day) + " " + std::to_string(d.month) + " " +
                       std::to_string(d.year));
}
