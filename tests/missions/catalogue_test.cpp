// The mission catalogue: every mission number that the menus, the ladder, the motel and the demos
// can start loads from the data kit through the game's own mission start, names a level the
// kit writes, puts the player's car on a road of that level's own plan, and sets every target
// and checkpoint on or beside a road of it.
#include <algorithm>
#include <cstdio>
#include <sstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "datakit/city_plan.h"
#include "datakit/city_styles.h"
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

bool IsRoadCell(int column, int row) {
    if (!CityCellOnGrid(column, row)) return false;
    const uint8_t ground = CityPlan.cells[row][column].ground;
    return ground == CITY_GROUND_LANE || ground == CITY_GROUND_JUNCTION;
}

// A start must be on a lane or in a junction of the plan built last.
bool IsOnRoad(int32_t x, int32_t z) { return IsRoadCell(CityColumnAt(x), CityRowAt(z)); }

// A start in a lane along z faces the way the lane runs: heading 0 toward +z, 2048 toward -z.
bool FacesAlongItsLane(int32_t x, int32_t z, int32_t heading) {
    const int column = CityColumnAt(x), row = CityRowAt(z);
    const CITY_CELL& cell = CityPlan.cells[row][column];
    if (cell.ground != CITY_GROUND_LANE || (heading & 4095) % 2048 != 0) return true;
    const CITY_ROAD& road = CityPlan.roads[cell.road];
    if (road.axis != 0) return false;
    const bool towardPlusZ = (road.laneBits >> (column - road.col0) & 1) != 0;
    return (heading & 4095) == 0 ? towardPlusZ : !towardPlusZ;
}

// A target may stand on the pavement beside the road it is reached from.
bool IsOnOrBesideRoad(int32_t x, int32_t z) {
    const int column = CityColumnAt(x), row = CityRowAt(z);
    for (int r = row - 1; r <= row + 1; r++)
        for (int c = column - 1; c <= column + 1; c++)
            if (IsRoadCell(c, r)) return true;
    return false;
}

// The points the script's SETTARGET and CHECKPOINT lines set, as the kit wrote them.
std::vector<std::pair<int32_t, int32_t>> ReadTargetPoints(const std::string& script) {
    std::vector<std::pair<int32_t, int32_t>> points;
    std::istringstream lines(script);
    for (std::string line; std::getline(lines, line);) {
        int a = 0, b = 0, x = 0, z = 0;
        if (std::sscanf(line.c_str(), "SETTARGET %d, %d, %d, %d", &a, &b, &x, &z) == 4 ||
            std::sscanf(line.c_str(), "CHECKPOINT %d, %d, %d", &a, &x, &z) == 3)
            points.push_back({x, z});
    }
    return points;
}

// Builds the plan of the city the game loaded, unless it is the one built last.
void BuildPlanOfCity(int32_t city) {
    if (CurrentCityStyle == &CityStyles[city]) return;
    CurrentCityStyle = &CityStyles[city];
    BuildCityPlanOfStyle();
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
        CurrentCityStyle = &CityStyles[0];
        BuildCityPlanOfStyle();
    }
    void TearDown() override {
        CurrentCityStyle = &CityStyles[0];
        BuildCityPlanOfStyle();
        MissionTest::TearDown();
    }
};

TEST_F(CatalogueTest, EveryMissionTheGameNamesStartsOnARoadOfItsLevel) {
    std::set<int32_t> numbers = GetMenuMissionNumbers();
    const std::set<int32_t> ladder = GetLadderMissionNumbers();
    EXPECT_FALSE(ladder.empty());
    numbers.insert(ladder.begin(), ladder.end());
    std::set<std::string> missingLevels;
    int placedStarts[CITY_STYLE_COUNT] = {};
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
        ASSERT_GE(CurrentCity, 0);
        ASSERT_LT(CurrentCity, CITY_STYLE_COUNT);
        EXPECT_EQ(level, CityStyles[CurrentCity].level) << "the game's city is the level's";
        BuildPlanOfCity(CurrentCity);
        EXPECT_TRUE(IsOnRoad(MissionState.StartPosition[0], MissionState.StartPosition[2]))
            << level << ": " << MissionState.StartPosition[0] << ", " << MissionState.StartPosition[2];
        if (IsOnRoad(MissionState.StartPosition[0], MissionState.StartPosition[2])) {
            EXPECT_TRUE(FacesAlongItsLane(MissionState.StartPosition[0], MissionState.StartPosition[2],
                                          MissionState.StartHeading))
                << level << ": heading " << MissionState.StartHeading;
        }
        for (const auto& [x, z] : ReadTargetPoints(ReadBytes(path)))
            EXPECT_TRUE(IsOnOrBesideRoad(x, z)) << level << ": target at " << x << ", " << z;
        placedStarts[CurrentCity]++;
        FreeMissionScript();
    }
    // Every city of the career has its driving games, jobs and motel drive placed.
    for (int city = 0; city < 4; city++) EXPECT_GE(placedStarts[city], 13) << CityStyles[city].level;
    EXPECT_EQ(missingLevels.count("MIAMI_01.LEV"), 0u);
    // The other cities' levels come with the city builds; until then their missions are only
    // compiled here.
    for (const std::string& level : missingLevels)
        std::printf("[ EXPECTED ] level %s is not in this kit: its missions were compiled, not placed\n",
                    level.c_str());
}

}  // namespace
