// The kit's missions that place the helicopter: the game has its models only in San Francisco,
// so every such mission plays there, and it puts the helicopter in the air over a road of the
// city's plan, where the chase camera can see it.
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

#include "datakit/city_plan.h"
#include "datakit/city_styles.h"
#include "missions/mission_fixture.h"
#include "platform/file.h"
#include "support/program.h"
#include "vehicles/chopper.h"

namespace {

struct CHOPPER_LINE {
    bool found = false;
    int x = 0, y = 0, z = 0, heading = 0;
};

CHOPPER_LINE FindChopperLine(const std::string& script) {
    std::istringstream lines(script);
    CHOPPER_LINE chopper;
    for (std::string line; std::getline(lines, line);)
        if (std::sscanf(line.c_str(), "CHOPPER %d, %d, %d, %d", &chopper.x, &chopper.y, &chopper.z, &chopper.heading) == 4)
            chopper.found = true;
    return chopper;
}

class HelicopterMissionTest : public MissionTest {
protected:
    void SetUp() override {
        MissionTest::SetUp();
        ASSERT_EQ(RunDataKit(), 0);
    }
    void TearDown() override {
        CurrentCityStyle = &CityStyles[0];
        BuildCityPlanOfStyle();
        MissionTest::TearDown();
    }
};

TEST_F(HelicopterMissionTest, EveryHelicopterFliesInSanFranciscoAboveItsRoads) {
    CurrentCityStyle = &CityStyles[CHOPPER_CITY];
    BuildCityPlanOfStyle();
    int flown = 0;
    for (const auto& entry : std::filesystem::directory_iterator("Scripts/Missions")) {
        const std::string name = entry.path().filename().string();
        int mission = 0;
        if (std::sscanf(name.c_str(), "Mission%d.dms", &mission) != 1) continue;
        const CHOPPER_LINE chopper = FindChopperLine(ReadBytes(entry.path().string()));
        if (!chopper.found) continue;
        SCOPED_TRACE(name);
        ResetGame();
        ASSERT_EQ(LoadMission(mission), 1);
        EXPECT_EQ(CurrentCity, CHOPPER_CITY) << "only San Francisco's level has the helicopter's models";
        const int column = CityColumnAt(chopper.x), row = CityRowAt(chopper.z);
        ASSERT_TRUE(CityCellOnGrid(column, row));
        const uint8_t ground = CityPlan.cells[row][column].ground;
        EXPECT_TRUE(ground == CITY_GROUND_LANE || ground == CITY_GROUND_JUNCTION) << "over a road";
        // The script's y grows downward: the skids, 140 below the origin, clear the ground.
        const float height = CityGroundHeightAt(float(chopper.x), float(chopper.z));
        EXPECT_LT(float(chopper.y) + 140.0f, -height - 500.0f) << "ground at " << height;
        FreeMissionScript();
        flown++;
    }
    EXPECT_GE(flown, 1) << "a mission of the kit flies the helicopter";
}

}  // namespace
