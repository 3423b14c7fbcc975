// The free drives of every city (missions 46..49 and the second drives 146..149) load the level
// of the city they name and start the player in a lane of that city's plan, facing the way the
// lane runs, with the police about.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "datakit/city_plan.h"
#include "datakit/city_styles.h"
#include "datakit/free_drives.h"

namespace {

class FreeDriveTest : public testing::TestWithParam<int> {
protected:
    void TearDown() override {
        CurrentCityStyle = &CityStyles[0];
        BuildCityPlanOfStyle();
    }
};

TEST_P(FreeDriveTest, StartsInALaneOfItsCity) {
    const int mission = GetParam(), city = mission % 100 - 46;
    const std::string text = FreeDriveScript(mission);
    ASSERT_FALSE(text.empty());
    EXPECT_NE(text.find(std::string("LOADMAP \"") + CityStyles[city].level + "\""), std::string::npos) << text;
    EXPECT_NE(text.find(std::string("EVENTSCRIPT \"") + CityStyles[city].events + "\""), std::string::npos) << text;
    int x = 0, z = 0, heading = -1, cops = 0;
    ASSERT_EQ(std::sscanf(text.c_str() + text.find("SETPLAYERPOSITION"), "SETPLAYERPOSITION %d %d", &x, &z), 2);
    ASSERT_EQ(std::sscanf(text.c_str() + text.find("SETPLAYERYROTATION"), "SETPLAYERYROTATION %d", &heading), 1);
    ASSERT_EQ(std::sscanf(text.c_str() + text.find("SET MAX_COPS"), "SET MAX_COPS %d", &cops), 1);
    EXPECT_GT(cops, 0);
    CurrentCityStyle = &CityStyles[city];
    BuildCityPlanOfStyle();
    const int column = CityColumnAt(x), row = CityRowAt(z);
    ASSERT_TRUE(CityCellOnGrid(column, row));
    const CITY_CELL& cell = CityPlan.cells[row][column];
    ASSERT_EQ(cell.ground, CITY_GROUND_LANE) << "at " << x << ", " << z;
    const CITY_ROAD& road = CityPlan.roads[cell.road];
    EXPECT_EQ(road.axis, heading % 2048 == 0 ? 0 : 1) << "the car faces along its road";
    // The lane at the start runs the way the car faces: heading 0 is toward +z.
    const int lane = column - road.col0;
    if (heading == 0) {
        EXPECT_TRUE(road.laneBits & (1 << lane)) << "lane " << lane;
    }
}

INSTANTIATE_TEST_SUITE_P(Missions, FreeDriveTest, testing::Values(46, 47, 48, 49, 146, 147, 148, 149));

TEST(FreeDriveScripts, OtherMissionsAreNotFreeDrives) {
    for (int mission : {0, 45, 50, 145, 150, 200}) EXPECT_TRUE(FreeDriveScript(mission).empty()) << mission;
}

}  // namespace
