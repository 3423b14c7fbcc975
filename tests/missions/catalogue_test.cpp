// The mission catalogue: every mission number that the menus, the ladder, the motel and the demos
// can start loads from the data kit through the game's own mission start, names a level the
// kit writes, and puts the player's car on a road of that level. Levels of cities the kit does
// not yet build are reported as missing instead of failing.
#include <algorithm>
#include <set>
#include <string>

#include "datakit/city_plan.h"
#include "frontend/gameselect.h"
#include "frontend/ladder.h"
#include "missions/mission_fixture.h"
#include "platform/file.h"
#include "support/program.h"

namespace {

// The numbers the game itself names: the game-selection table, the free drives of both
// variants, training, the demo missions, the secret mission and the motel's drives.
std::set<int32_t> GetMenuMissionNumbers() {
    std::set<int32_t> numbers;
    for (const auto& row : MissionTable)
        for (uint32_t mission : row)
            if (mission) numbers.insert(int32_t(mission));
    for (int32_t mission : {46, 47, 48, 49, 146, 147, 148, 149, 200, 250, 251, 252, 261, 246, 247, 248, 249})
        numbers.insert(mission);
    return numbers;
}

// The MISSION and SUBMISSION steps of the kit's ladder.
std::set<int32_t> GetLadderMissionNumbers() {
    std::set<int32_t> numbers;
    EXPECT_EQ(CompileLadder(), 1) << ReadBytes("debug.log");
    for (int32_t i = 0; i < LadderRecordCount; i++)
        if (LadderRecords[i].type == 2) numbers.insert(LadderRecords[i].arg);
    return numbers;
}

// Miami's level is the sample city's plan: a start must be on a lane or in a junction.
bool IsOnMiamiRoad(int32_t x, int32_t z) {
    const int column = CityColumnAt(x), row = CityRowAt(z);
    if (!CityCellOnGrid(column, row)) return false;
    const uint8_t ground = CityPlan.cells[row][column].ground;
    return ground == CITY_GROUND_LANE || ground == CITY_GROUND_JUNCTION;
}

bool LogHasRefusal(const std::string& log) {
    for (const char* word : {"FAILED", "Script error", "Illegal", "Unknown", "not found", "failed"})
        if (log.find(word) != std::string::npos) return true;
    return false;
}

class CatalogueTest : public MissionTest {
protected:
    void SetUp() override {
        MissionTest::SetUp();
        ASSERT_EQ(RunDataKit(), 0);
        BuildCityPlan(CITY_DEFAULT_SEED);
    }
};

TEST_F(CatalogueTest, EveryMissionTheGameNamesStartsOnARoadOfItsLevel) {
    std::set<int32_t> numbers = GetMenuMissionNumbers();
    const std::set<int32_t> ladder = GetLadderMissionNumbers();
    EXPECT_FALSE(ladder.empty());
    numbers.insert(ladder.begin(), ladder.end());
    std::set<std::string> missingLevels;
    int miamiStarts = 0;
    for (int32_t mission : numbers) {
        SCOPED_TRACE("mission " + std::to_string(mission));
        ResetGame();
        // A mission that reuses the last position starts where the one before it in the
        // ladder ended, which is always on the avenue.
        MNext.x = -10500.0f;
        MNext.z = 39750.0f;
        WriteBytes("debug.log", "");
        const std::string path = "Scripts/Missions/Mission" + std::to_string(mission) + ".dms";
        if (!PathExists(path)) {
            // The take-a-ride drives other than Miami's first are written with the city levels.
            if ((mission >= 47 && mission <= 49) || (mission >= 146 && mission <= 149)) {
                std::printf("[ EXPECTED ] mission %d comes with its city's level\n", mission);
                continue;
            }
            ADD_FAILURE() << "the kit writes no script for it";
            continue;
        }
        EXPECT_EQ(LoadMission(mission), 1);
        const std::string log = ReadLog();
        EXPECT_FALSE(LogHasRefusal(log)) << log;
        ASSERT_NE(MissionState.LevelName, nullptr);
        const std::string level = MissionState.LevelName;
        EXPECT_EQ(MissionState.StartPositionSet, 1) << "the script places the car";
        if (!PathExists("Levels/" + level)) {
            missingLevels.insert(level);
            continue;
        }
        ASSERT_EQ(CurrentCity, 0) << level << ": only Miami's level is checked against its plan";
        EXPECT_TRUE(IsOnMiamiRoad(MissionState.StartPosition[0], MissionState.StartPosition[2]))
            << MissionState.StartPosition[0] << ", " << MissionState.StartPosition[2];
        miamiStarts++;
        FreeMissionScript();
    }
    EXPECT_GE(miamiStarts, 20);
    EXPECT_EQ(missingLevels.count("MIAMI_01.LEV"), 0u);
    // The other cities' levels come with the city builds; until then their missions are only
    // compiled here.
    for (const std::string& level : missingLevels)
        std::printf("[ EXPECTED ] level %s is not in this kit: its missions were compiled, not placed\n",
                    level.c_str());
}

}  // namespace
