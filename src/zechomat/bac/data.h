// SPDX-License-Identifier: GPL-2.0-or-later
// The Data record: all user input of a blood-alcohol calculation, byte for
// byte the content of a data file.
#pragma once

#include <cstdint>
#include <string>

enum DrinkKind : uint8_t { dkBeer = 1, dkWine = 2, dkSpirits = 3 };

inline constexpr int kDataRecordSize = 81;

struct DataRecord {
  // Row k - 1 belongs to drink kind k: glass size (cl), alcohol content (%),
  // and a person attribute: BodySize (cm), Weight (kg), Sex (0 male, 1 female).
  struct Row {
    uint8_t glassSize;
    uint8_t alcoholContent;
    uint8_t person;
  } rows[3];
  uint8_t consumption[3][24];  // glasses of kind k in hour h: consumption[k - 1][h - 1]

  uint8_t& GlassSize(int kind) { return rows[kind - 1].glassSize; }
  uint8_t& AlcoholContent(int kind) { return rows[kind - 1].alcoholContent; }
  uint8_t& BodySize() { return rows[0].person; }
  uint8_t& Weight() { return rows[1].person; }
  uint8_t& Sex() { return rows[2].person; }
  uint8_t& Consumption(int kind, int hour) { return consumption[kind - 1][hour - 1]; }
  uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(this); }
};
static_assert(sizeof(DataRecord) == kDataRecordSize);

// The module's part of the program's memory.
struct DataState {
  DataRecord Data;
  std::string CurrentName = "NONAME";  // at most 8 characters
};
DataState& DataModule();

void ResetData();
