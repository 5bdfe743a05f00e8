// The product information window.
#pragma once

#include <cstdint>

void ShowProductInfo();
void ShowInfoPage(uint8_t& current, int page);
