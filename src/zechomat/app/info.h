// SPDX-License-Identifier: GPL-2.0-or-later
// The product information window.
#pragma once

#include <cstdint>

void ShowProductInfo();
void ShowInfoPage(uint8_t& current, int page);
