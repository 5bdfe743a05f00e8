// SPDX-License-Identifier: GPL-2.0-or-later
// The blood-alcohol computation, its window and dialogs.
#pragma once

#include <cstdint>

// The module's part of the program's memory: the levels in level points
// (1/50 per mille) for hours 0..24, from the last PlotBloodAlcohol; 64 bits,
// since byte values from a damaged file can pass 2^31.
struct ComputeState {
  int64_t LevelByHour[25];
};
ComputeState& ComputeModule();

// Computes LevelByHour from the Data record; returns the peak.
int64_t ComputeLevels();
void PlotBloodAlcohol();
void DrawCurveGrid();
void ShowDotDigits(double value, int x, int y, int offColour, int onColour);

void RunBloodAlcoholWindow();
void DrawBloodAlcoholWindow();
void ConsumptionDialog(int hour);
void PersonDialog();
void DrinkSpecDialog(int kind);
