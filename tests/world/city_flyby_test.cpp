// The timed run's opening flight as the kit writes it, flown by the game: the file is read
// whole, and the camera comes down the start's street, always above the ground and never
// turning, to the closing key without being cut short.
#include <gtest/gtest.h>

#include <cmath>

#include "Engine/3dfx/screen.h"
#include "datakit/city_flyby.h"
#include "datakit/city_plan.h"
#include "frontend/gvars.h"
#include "missions/MScript.h"
#include "platform/gameloop.h"
#include "support/testdir.h"
#include "vehicles/cameras.h"
#include "vehicles/flyby.h"

namespace {

TEST(CityFlyByTest, TheTimedRunOpensWithAFlightDownTheStartStreet) {
    TestDirectory directory;
    BuildCityPlan(CITY_DEFAULT_SEED);
    ASSERT_EQ(WriteCityFlyBy("."), 1);
    const int32_t keptMission = MissionNumber;
    MissionNumber = CITY_FLYBY_MISSION;
    MissionState.MessageFrames = 0;
    StartMissionFlyBy();
    MissionNumber = keptMission;
    ASSERT_EQ(FlyByActive, 1) << "the file was refused";
    ASSERT_EQ(FlyByRunning, 1);
    EXPECT_EQ(FlyByLastKey, CITY_FLYBY_KEYS);
    for (int k = 0; k <= CITY_FLYBY_KEYS; k++) EXPECT_TRUE(FlyByKeys[k].flags & FLYBY_KEY_PRESENT) << k;
    const CITY_START& s = CityPlan.start;
    float lastZ = CameraPosition.z;
    int ticks = 0;
    while (!FlyByDone && ticks < 2000) {
        UpdateFlyBy();
        ticks++;
        if (FlyByDone) break;
        EXPECT_NEAR(CameraPosition.x, float(s.x), 1.0f) << ticks;
        EXPECT_GE(CameraPosition.z, lastZ - 1.0f) << "the camera turned back at tick " << ticks;
        EXPECT_GT(-CameraPosition.y - CityGroundHeightAt(CameraPosition.x, CameraPosition.z), 500.0f) << ticks;
        EXPECT_LT(CameraPosition.z, float(s.z)) << "the camera passed the start at tick " << ticks;
        lastZ = CameraPosition.z;
    }
    EXPECT_EQ(FlyByDone, 1);
    EXPECT_EQ(FlyByCut, 0) << "the flight ended early";
    // Keys 1 to 4, one hundred frames apart, flown a frame a tick.
    EXPECT_GE(ticks, 3 * CITY_FLYBY_KEY_FRAMES);
    EXPECT_LE(ticks, 3 * CITY_FLYBY_KEY_FRAMES + 3);
    EXPECT_GT(lastZ, float(s.z - 4000));
    FlyByActive = 0;
    FlyByDone = 0;
}

}  // namespace
