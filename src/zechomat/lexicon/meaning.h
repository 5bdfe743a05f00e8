// SPDX-License-Identifier: GPL-2.0-or-later
// The lexicon viewer told to the PC as what it is (the screen's meaning):
// its buttons, the page of text and the page's links.
#pragma once

#include "toolkit/controls.h"
#include "zechomat/lexicon/lexicon.h"

// The text area: a click on one of its rows follows the link on that row.
inline constexpr Box kLinkArea{30, 144, 570, 412};

// The 16 lines shown from `node` on; a line that links is a button too.
void DescribeLexiconPage(const LexiconNode* node);
