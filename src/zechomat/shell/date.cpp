#include "common/text.h"
#include "toolkit/draw.h"
#include "zechomat/shell/startup.h"

void ShowDate() { DrawPanel(0, 0, 8, 500, 460, 639, 479, "DATUM " + TodayText()); }
