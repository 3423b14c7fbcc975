// Where the sample city ends, as the kit writes it and the level loader reads it: the quay is
// road, the sea beyond it is water, the open ground round the ring road is rough. The player's
// car driven into the sea splashes, sinks and sets off the end of the game; on the quay it stays
// up; driven at the map's edge across the open ground it is held there as at a wall.
#include "car_harness.h"
#include "datakit/city_level.h"
#include "datakit/city_plan.h"
#include "frontend/gvars.h"
#include "platform/gameloop.h"
#include "vehicles/controls.h"
#include "vehicles/ground.h"
#include "vehicles/traffic.h"
#include "world/level_test_fixture.h"
#include "world/regions.h"
#include "world/roadbits.h"

namespace {

class CityEdgesTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        ASSERT_EQ(WriteCityLevel("."), 1);
        AllocRegionData();
        AllocRoadTiles();
        ASSERT_EQ(LoadLevel(), 1);
        ResetCarWorld();
        PlayerCarSunk = 0;
    }
    void TearDown() override {
        PlayerCarSunk = 0;
        FreeMapRegions();
        FreeRegionData();
        FreeRoadTiles();
        LevelTest::TearDown();
    }
    // The player's car at (x, z), with the regions around it streamed in.
    static CAR_STATE* PlacePlayer(int32_t x, int32_t z, int32_t heading) {
        CAR_STATE* car = PlaceCar(PLAYER_CAR, x, z, heading);
        InitMapRegions();
        for (int tick = 0; tick < 16; tick++) UpdateMapFocus(0);
        return car;
    }
};

// Each point asked with the road tiles around it resident, as they are under the car.
TEST_F(CityEdgesTest, TheKitCityHasRoadWaterAndRoughGround) {
    struct CASE {
        const char* where;
        int32_t x, z;
        int surface;
    } cases[] = {
        {"the start street", CityPlan.start.x, CityPlan.start.z, SURFACE_ROAD},
        {"the quay", CityCellCentreX(120), CityCellCentreZ(CITY_QUAY_ROW), SURFACE_ROAD},
        {"the sea", CityCellCentreX(120), CityCellCentreZ(CITY_SEA_ROW + 2), SURFACE_WATER},
        {"the open ground beyond the ring road", CityCellCentreX(2), CityCellCentreZ(120), SURFACE_ROUGH},
    };
    for (const CASE& c : cases) {
        PlacePlayer(c.x, c.z, 0);
        int32_t base = 0;
        EXPECT_EQ(GetRoadSurface(c.x, c.z, &base), c.surface) << c.where;
        if (c.surface == SURFACE_WATER) {
            EXPECT_GT(base, 0) << "the water's base lies below the ground's zero";
        }
    }
}

TEST_F(CityEdgesTest, ACarInTheSeaSplashesThenSinksAndOnTheQuayItDoesNot) {
    const int32_t x = CityCellCentreX(120);
    // Over the water, heading out to sea (-z), and dropped in.
    CAR_STATE* car = PlacePlayer(x, CityCellCentreZ(CITY_SEA_ROW + 2), 2048);
    int ticks = 0;
    while (!PlayerCarSunk && ticks < 200) {
        DriveTick(PAD_ACCELERATE);
        ticks++;
    }
    EXPECT_EQ(PlayerCarSunk, 1) << "the car sinks in the sea";
    EXPECT_GT(ticks, 15) << "after splashing for the splash counter's ticks";
    EXPECT_LT(car->position[1], 0) << "below the water's base level";

    PlayerCarSunk = 0;
    ResetCarWorld();
    PlacePlayer(x, CityCellCentreZ(CITY_QUAY_ROW), 0);
    DriveTicks(0, 100);
    EXPECT_EQ(PlayerCarSunk, 0) << "the quay holds the car";
}

TEST_F(CityEdgesTest, TheMapsEdgeHoldsACarThatDrivesAtIt) {
    struct CASE {
        const char* edge;
        int column, row;
        int32_t heading;
    } cases[] = {
        {"north", 120, 2, 0},
        {"west", 2, 120, 3072},
        {"east", CITY_GRID_WIDTH - 3, 120, 1024},
    };
    const int32_t west = CityCellCentreX(0) - 750, east = CityCellCentreX(CITY_GRID_WIDTH - 1) + 750;
    const int32_t north = CityCellCentreZ(0) + 750;
    for (const CASE& c : cases) {
        ResetCarWorld();
        CAR_STATE* car = PlacePlayer(CityCellCentreX(c.column), CityCellCentreZ(c.row), c.heading);
        DriveTicks(PAD_ACCELERATE, 250);
        EXPECT_GT(car->position[0], west) << c.edge;
        EXPECT_LT(car->position[0], east) << c.edge;
        EXPECT_LT(car->position[2], north) << c.edge;
        int32_t base = 0;
        EXPECT_NE(GetRoadSurface(car->position[0], car->position[2], &base), SURFACE_NONE)
            << c.edge << ": the car stands on the level's ground";
        const int32_t along = c.heading == 0 ? car->position[2] - north
                                             : c.heading == 1024 ? car->position[0] - east : west - car->position[0];
        EXPECT_GT(along, -1500) << c.edge << ": the car got to the edge";
    }
}

// A game with neither a script start nor the city's start file: the origin of the kit city lies
// under a building, so the car starts in the middle of the road nearest it, along the road.
TEST_F(CityEdgesTest, WithoutAnyStartTheCarStandsOnTheRoadNearestTheOrigin) {
    ASSERT_GT(CityPlan.buildingCount, 0);
    ASSERT_EQ(GetRoadAtPosition(0, 0), 0xffff) << "the origin is off the roads";
    MissionState = {};
    InterviewActive = 0;
    PlaceStartCars();
    const CAR_STATE& car = Cars[PLAYER_CAR];
    PlacePlayer(car.position[0], car.position[2], car.heading);
    const uint16_t road = GetRoadAtPosition(car.position[0], car.position[2]);
    EXPECT_LT(int(road), RoadCount) << "on a road: " << car.position[0] << ", " << car.position[2];
    EXPECT_LT(std::abs(car.position[0]) + std::abs(car.position[2]), 40000) << "near the origin";
    const ROAD_BOUNDS& b = RoadBounds[road < RoadCount ? road : 0];
    EXPECT_EQ(car.heading, b.axis == ROAD_AXIS_X ? 1024 : 0) << "along the road";
    EXPECT_NE(ReadBytes("debug.log").find("PlaceStartCars: no start position; the car starts on road"),
              std::string::npos);
}

}  // namespace
