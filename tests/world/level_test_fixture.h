// What the level tests share: a test directory the level is written into, the game state that
// names the level, and the tables emptied afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "datakit/level_fixture.h"
#include "frontend/gvars.h"
#include "missions/MScript.h"
#include "missions/modes.h"
#include "support/testdir.h"
#include "vehicles/cars.h"
#include "world/level.h"
#include "world/models.h"
#include "world/sidefiles.h"

class LevelTest : public testing::Test {
protected:
    void SetUp() override {
        CurrentCity = 0;
        MissionState.LevelName = nullptr;
        MotelActive = 0;
        InterviewActive = 0;
        PlayerCarType = 0;
        Night = 0;
    }
    void TearDown() override {
        ClearLevelTables();
        FreePagePalettes();
    }
    static void WriteLevel(const LEVEL_WRITER& level, const char* path = "Levels/MIAMI_01.LEV") {
        ASSERT_TRUE(WriteLevelFile(level, path));
    }
    static LEVEL_WRITER LevelOf(int32_t id, LUMP_BYTES bytes) {
        LEVEL_WRITER level;
        AddLump(&level, id, std::move(bytes));
        return level;
    }
    static std::string Log() { return PathExists("debug.log") ? ReadBytes("debug.log") : std::string(); }

    TestDirectory directory;
};
