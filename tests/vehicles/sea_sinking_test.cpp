// The sample city's waterfront as the kit writes it, loaded by the level loader: the quay is
// road, the sea beyond it is water, the parks are rough ground. The player's car rolled off the
// quay splashes, sinks and sets off the end of the game; on the quay it stays up.
#include "car_harness.h"
#include "datakit/city_level.h"
#include "datakit/city_plan.h"
#include "frontend/gvars.h"
#include "platform/gameloop.h"
#include "vehicles/controls.h"
#include "vehicles/ground.h"
#include "world/level_test_fixture.h"
#include "world/regions.h"
#include "world/roadbits.h"

namespace {

class SeaTest : public LevelTest {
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
TEST_F(SeaTest, TheKitCityHasRoadWaterAndRoughGround) {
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

TEST_F(SeaTest, ACarInTheSeaSplashesThenSinksAndOnTheQuayItDoesNot) {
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

}  // namespace
