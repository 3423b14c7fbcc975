// The interview's car park as the kit writes it: every place where the interview parks a car is
// a parking cell of the road grid, facing the way the car stands, with its bay lines on the
// ground; no other cell of the level is a parking cell.
#include <gtest/gtest.h>

#include "datakit/city_furniture.h"
#include "datakit/city_lumps.h"
#include "datakit/city_meshes.h"
#include "datakit/city_plan.h"
#include "datakit/city_styles.h"
#include "datakit/city_textures.h"
#include "missions/interview.h"
#include "world/roadbits.h"

namespace {

class CarParkBaysTest : public testing::Test {
protected:
    void SetUp() override {
        kept = CurrentCityStyle;
        CurrentCityStyle = &CityStyles[CITY_INTERVIEW_LEVEL];
        BuildCityPlanOfStyle();
        BuildCityTextures();
        BuildCityModels();
    }
    void TearDown() override {
        CurrentCityStyle = kept;
        BuildCityPlanOfStyle();
    }
    const CITY_STYLE* kept = nullptr;
};

TEST_F(CarParkBaysTest, EveryParkedCarStandsOnAParkingCellAndItsBayLines) {
    const ROAD_GRID_SPEC grid = CityRoadGrid();
    int parkingCells = 0;
    for (uint32_t info : grid.info) parkingCells += IsParkingCell(info) ? 1 : 0;
    const int bayLines = FindCityModel("BAYLINES");
    ASSERT_GE(bayLines, 0);
    const std::vector<CITY_FURNITURE> furniture = CityFurniture();
    int bays = 0;
    for (const PARKED_CAR& car : InterviewParkedCars) {
        const int c = CityColumnAt(car.x), r = CityRowAt(car.z);
        const uint32_t info = grid.info[size_t(r * grid.width + c)];
        EXPECT_TRUE(IsParkingCell(info)) << car.x << "," << car.z;
        EXPECT_EQ(int32_t(info >> CELL_INFO_TURN_SHIFT) * 1024, car.heading) << car.x << "," << car.z;
        EXPECT_EQ(CityPlan.cells[r][c].ground, CITY_GROUND_SQUARE) << "the car park's open ground";
        bool lines = false;
        for (const CITY_FURNITURE& f : furniture)
            lines |= f.model == bayLines && f.x == car.x && f.z == car.z && f.rotation == car.heading;
        EXPECT_TRUE(lines) << car.x << "," << car.z;
        bays++;
    }
    // Two cars of a column may share a road cell; no cell but the bays' is a parking cell.
    EXPECT_LE(parkingCells, bays);
    EXPECT_GE(parkingCells, 8);
}

TEST_F(CarParkBaysTest, TheCitiesHaveNoCarParkBays) {
    CurrentCityStyle = &CityStyles[0];
    BuildCityPlanOfStyle();
    for (uint32_t info : CityRoadGrid().info) ASSERT_FALSE(IsParkingCell(info));
}

}  // namespace
