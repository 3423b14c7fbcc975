// A car driven up the hand-made town's slope: road 1 rises 0.2 units per unit toward -z.
#include <gtest/gtest.h>

#include "car_harness.h"
#include "vehicles/controls.h"
#include "vehicles/cosmetics.h"
#include "vehicles/ground.h"
#include "world/roads_fixture.h"

namespace {

using namespace town;

// Half of the 4096-unit turn, facing the way road 1 rises.
constexpr int32_t HEADING_MINUS_Z = 2048;

class CarSlopeTest : public testing::Test {
protected:
    void SetUp() override {
        ResetCarWorld();
        LoadTown();
    }
    void TearDown() override { UnloadTown(); }
    TestDirectory directory;
};

// Passes 0 as the height, so the result depends only on the car's x and z and not on how high it
// stands.
int32_t GroundUnder(const CAR_STATE& car) {
    const int32_t at[3] = {car.position[0], 0, car.position[2]};
    return GetGroundHeightInt(at);
}

TEST_F(CarSlopeTest, ACarClimbsTheSlopeOnItsWheelsAndRidesAtItsHeightAboveIt) {
    const int32_t x = CentreX(7) + ROAD_CELL_HALF;  // between the two lanes of road 1
    const int32_t startZ = CentreZ(11);
    const int32_t topZ = CentreZ(14) - ROAD_CELL_HALF + 500;
    CAR_STATE* car = PlaceCar(PLAYER_CAR, x, startZ, HEADING_MINUS_Z);
    // PlaceCar settles the car for flat ground, so the height of the road is added here.
    // SyncCarBody must follow, or the rigid body would keep the old height.
    car->position[1] += GroundUnder(*car);
    SyncCarBody(car, 1);
    // The handbrake keeps the car from rolling back down while its suspension settles.
    DriveTicks(PAD_HANDBRAKE, 50);
    const int32_t rideHeight = -CarCosmetics[0].wheels[0].y;
    // Tilted with the slope, the centre stands 179 / cos(atan 0.2), about 183, above the ground.
    EXPECT_NEAR(car->position[1] - GroundUnder(*car), rideHeight, 25) << "settled on the slope";
    // The slope's angle, atan 0.2, is about 11.3 degrees, or 129 of 4096; nose up is negative. The
    // wrap turns a stored 3967 into -129.
    EXPECT_NEAR(((car->pitch + 2048) & 0xfff) - 2048, -129, 30) << "pitched with the slope";

    int32_t lastHeight = car->position[1];
    int ticks = 0;
    // The tick limit ends the loop if the car stalls, and the check on topZ below then fails.
    while (car->position[2] > topZ && ticks < 600) {
        DriveTick(PAD_ACCELERATE);
        ticks++;
        // Heights are compared 25 ticks apart, so a brief dip of the suspension does not count as
        // failing to climb.
        if (ticks % 25) continue;
        EXPECT_EQ(car->wheelsDown, 4) << ticks;
        EXPECT_GT(car->position[1], lastHeight) << "climbing at tick " << ticks;
        EXPECT_NEAR(car->position[1] - GroundUnder(*car), rideHeight, 40) << ticks;
        lastHeight = car->position[1];
    }
    EXPECT_LE(car->position[2], topZ) << "reached the top";
    EXPECT_GT(GroundUnder(*car), 1000);
    EXPECT_NEAR(car->position[0], x, 150) << "kept straight";
}

TEST_F(CarSlopeTest, TheClimbIsSlowerThanTheSameRunOnTheFlat) {
    // Both runs settle and accelerate for the same number of ticks and differ only in where they
    // start, so the slope accounts for the difference in speed.
    auto speedAfter = [](int32_t x, int32_t z, int ticks) {
        CAR_STATE* car = PlaceCar(PLAYER_CAR, x, z, HEADING_MINUS_Z);
        car->position[1] += GroundUnder(*car);
        SyncCarBody(car, 1);
        DriveTicks(PAD_HANDBRAKE, 50);
        DriveTicks(PAD_ACCELERATE, ticks);
        return car->forwardSpeed;
    };
    const int32_t uphill = speedAfter(CentreX(7) + ROAD_CELL_HALF, CentreZ(11), 120);
    ResetCarWorld();
    const int32_t flat = speedAfter(CentreX(7) + ROAD_CELL_HALF, CentreZ(4), 120);  // road 0, raised but level
    EXPECT_GT(uphill, 0);
    EXPECT_LT(uphill, flat);
}

}  // namespace
