// Where the player's car starts: the script's position and heading, the city's saved start file
// read whole, or the origin.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "car_harness.h"
#include "frontend/gvars.h"
#include "missions/MScript.h"
#include "missions/modes.h"
#include "platform/maths.h"
#include "support/testdir.h"
#include "vehicles/traffic.h"
#include "world/roadbits.h"

namespace {

// Calls PlaceStartCars with different sources for the start and checks where the player's car ends
// up. A position set in MissionState is used first, then the file in ReplayData named after
// CurrentCity, then fixed defaults. SetUp clears the mission state, so a test that sets no
// position goes on to the file.
class StartPlaceTest : public testing::Test {
protected:
    void SetUp() override {
        ResetCarWorld();
        MissionState = {};
        InterviewActive = 0;
        CurrentCity = 0;
        LeadCarModel = 0;
        std::filesystem::create_directories("ReplayData");
    }
    TestDirectory dir;
};

TEST_F(StartPlaceTest, TheScriptsStartPositionAndHeadingPlaceTheCarWithItsDamageCleared) {
    MissionState.StartPositionSet = 1;
    MissionState.StartPosition[0] = -10500;
    MissionState.StartPosition[1] = -500;
    MissionState.StartPosition[2] = -7500;
    MissionState.StartHeading = 2048;
    // Damage is planted first so that the zeros below show it was cleared.
    Cars[PLAYER_CAR].damageZones[3] = 900;
    Cars[PLAYER_CAR].totalDamage = 900;
    PlaceStartCars();
    const CAR_STATE& car = Cars[PLAYER_CAR];
    EXPECT_EQ(car.position[0], -10500);
    EXPECT_EQ(car.position[2], -7500);
    EXPECT_EQ(car.heading, 2048);
    EXPECT_EQ(car.damageZones[3], 0);
    EXPECT_EQ(car.totalDamage, 0);
    EXPECT_FLOAT_EQ(CameraPosition.x, -10500.0f);
    // The camera takes the car's x and z, while its y comes out 100 above the script's value: -500
    // + 100 = -400.
    EXPECT_FLOAT_EQ(CameraPosition.y, -400.0f);
    EXPECT_FLOAT_EQ(CameraPosition.z, -7500.0f);
}

TEST_F(StartPlaceTest, WithoutAScriptPositionTheCitysStartFileIsReadWhole) {
    CAR_STATE saved{};
    saved.position[0] = 1234;
    saved.position[2] = -5678;
    saved.heading = 3072;
    saved.model = 7;
    CurrentCity = 2;
    // The file is the raw bytes of one CAR_STATE, and its suffix is the city number.
    WriteBytes("ReplayData/StartPos.2", std::string(reinterpret_cast<const char*>(&saved), sizeof saved));
    PlaceStartCars();
    EXPECT_EQ(Cars[PLAYER_CAR].position[0], 1234);
    EXPECT_EQ(Cars[PLAYER_CAR].position[2], -5678);
    EXPECT_EQ(Cars[PLAYER_CAR].heading, 3072);
    EXPECT_EQ(Cars[PLAYER_CAR].model, 0) << "the player's own model";
}

TEST_F(StartPlaceTest, AShortOrMissingStartFilePutsTheCarAtTheOriginOfALevelWithoutRoads) {
    ASSERT_EQ(RoadCount, 0);
    // The empty string writes no file and tests the missing one; the second pass leaves 100 bytes,
    // too few for a whole record.
    for (const std::string& bytes : {std::string(), std::string(100, '\x55')}) {
        if (!bytes.empty()) WriteBytes("ReplayData/StartPos.0", bytes);
        // A wrong position is planted each time, so the zero has to come from PlaceStartCars.
        Cars[PLAYER_CAR].position[0] = 999;
        PlaceStartCars();
        EXPECT_EQ(Cars[PLAYER_CAR].position[0], 0) << bytes.size();
        EXPECT_EQ(Cars[PLAYER_CAR].position[2], 0);
        EXPECT_EQ(Cars[PLAYER_CAR].heading, 1024);
    }
}

}  // namespace
