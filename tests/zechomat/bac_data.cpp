// SPDX-License-Identifier: GPL-2.0-or-later
// The Data record's layout and its start values.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "host/attach.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "toolkit/mouse.h"
#include "zechomat/bac/bac.h"
#include "zechomat/bac/data.h"
#include "zechomat/calculator/engine.h"
#include "zechomat/datafiles/datafiles.h"
#include "zechomat/lexicon/lexicon.h"
#include "zechomat/shell/program.h"

namespace {

TEST(BacData, FieldsLieAtTheirOffsets) {
  const uint8_t* base = DataModule().Data.Bytes();
  EXPECT_EQ(&DataModule().Data.GlassSize(dkBeer) - base, 0);
  EXPECT_EQ(&DataModule().Data.AlcoholContent(dkBeer) - base, 1);
  EXPECT_EQ(&DataModule().Data.BodySize() - base, 2);
  EXPECT_EQ(&DataModule().Data.GlassSize(dkWine) - base, 3);
  EXPECT_EQ(&DataModule().Data.AlcoholContent(dkWine) - base, 4);
  EXPECT_EQ(&DataModule().Data.Weight() - base, 5);
  EXPECT_EQ(&DataModule().Data.GlassSize(dkSpirits) - base, 6);
  EXPECT_EQ(&DataModule().Data.AlcoholContent(dkSpirits) - base, 7);
  EXPECT_EQ(&DataModule().Data.Sex() - base, 8);
  EXPECT_EQ(&DataModule().Data.Consumption(dkBeer, 1) - base, 9);
  EXPECT_EQ(&DataModule().Data.Consumption(dkBeer, 24) - base, 32);
  EXPECT_EQ(&DataModule().Data.Consumption(dkWine, 1) - base, 33);
  EXPECT_EQ(&DataModule().Data.Consumption(dkSpirits, 24) - base, 80);
}

TEST(BacData, ResetGivesTheStartValuesAndEmptiesTheKeyboard) {
  host::Settings s;
  s.clock = host::Options::Clock::kVirtual;
  host::PowerOn(s);
  std::memset(&DataModule().Data, 0xA5, sizeof DataModule().Data);
  DataModule().CurrentName = "ABEND";
  ProgramModule().QuitFlag = true;
  pc::keyboard::PushWord(0x1E61);
  pc::keyboard::PushWord(0x3062);

  ResetData();

  std::vector<uint8_t> expected = {0x32, 0x04, 0xB4, 0x19, 0x0A, 0x50, 0x02, 0x28, 0x00};
  expected.resize(kDataRecordSize, 0);
  EXPECT_EQ(
      std::vector<uint8_t>(DataModule().Data.Bytes(), DataModule().Data.Bytes() + kDataRecordSize),
      expected);
  EXPECT_EQ(DataModule().CurrentName, "NONAME");
  EXPECT_FALSE(ProgramModule().QuitFlag);
  EXPECT_TRUE(pc::keyboard::BufferEmpty());
}

// Powering on gives the program its memory as loading it leaves it, whatever
// the run before left there.
TEST(BacData, EveryPowerOnStartsTheProgramAfresh) {
  host::Settings s;
  s.clock = host::Options::Clock::kVirtual;
  host::PowerOn(s);
  DataModule().Data.Weight() = 99;
  DataModule().CurrentName = "ABEND";
  ProgramModule().QuitFlag = true;
  ProgramModule().ProgramDir = "C:\\";
  ComputeModule().LevelByHour[3] = 12;
  FileListModule().FileCount = 4;
  FileListModule().SelectedRow = 2;
  LexiconModule().LexiconLoaded = true;
  LexiconModule().HistoryLevel = 5;
  EngineModule().Calc.Entry = "12";
  MouseModule().MousePresent = true;

  host::PowerOn(s);
  EXPECT_EQ(DataModule().Data.Weight(), 0);
  EXPECT_EQ(DataModule().CurrentName, "NONAME");
  EXPECT_FALSE(ProgramModule().QuitFlag);
  EXPECT_EQ(ProgramModule().ProgramDir, "");
  EXPECT_EQ(ComputeModule().LevelByHour[3], 0);
  EXPECT_EQ(FileListModule().FileCount, 0);
  EXPECT_EQ(FileListModule().SelectedRow, 1);
  EXPECT_FALSE(LexiconModule().LexiconLoaded);
  EXPECT_EQ(LexiconModule().HistoryLevel, 1);
  EXPECT_EQ(EngineModule().Calc.Entry, "");
  EXPECT_TRUE(EngineModule().Calc.FirstOperand);
  EXPECT_FALSE(MouseModule().MousePresent);
}

}  // namespace
