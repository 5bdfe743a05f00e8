// SPDX-License-Identifier: GPL-2.0-or-later
// The web host's half of the page's accessible layer.
#pragma once

#include <cstdint>

namespace host::web {

// Hands the page the screen's meaning when it has changed, at most every
// 250 ms (a change sooner is held back until MeaningDue()), and the
// announcements made since, together with the tree they came with. Cheap
// when nothing changed.
void ShareMeaning(uint64_t now);
// When a held-back change is to be handed over (host milliseconds); ~0: none.
uint64_t MeaningDue();

}  // namespace host::web
