// Pad words to steering, drive force, handbrake, burnout, cruise control, horn and siren.
#include <gtest/gtest.h>

#include <vector>

#include "car_harness.h"
#include "frontend/gvars.h"
#include "vehicles/controls.h"

namespace {

// Feeds pad words to ApplyCarControls one tick at a time and checks what it leaves in the car and
// in globals such as CruiseSpeed, SirenOn and HornVolume. SetUp resets the world and places a
// player car at the origin, and the tests reach it through the shared car pointer. No physics step
// runs between calls, so the tests write forwardSpeed by hand, in 4096ths of a speed unit. Table
// cases reuse one car without a reset, so a case has to set again whatever an earlier one may have
// changed.
class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetCarWorld();
        car = PlaceCar(PLAYER_CAR, 0, 0, 0);
    }
    // Steering is recorded after each call, so the first entry is one tick past the starting
    // value, not the start itself.
    std::vector<int32_t> SteerFor(uint32_t pad, int ticks) {
        std::vector<int32_t> seen;
        for (int i = 0; i < ticks; i++) {
            ApplyCarControls(PLAYER_CAR, pad);
            seen.push_back(car->steering);
        }
        return seen;
    }
    CAR_STATE* car = nullptr;
};

TEST_F(ControlsTest, SteeringRampsToItsLimitAndBack) {
    struct CASE {
        const char* name;
        int32_t start;
        uint32_t pad;
        std::vector<int32_t> expected;
    };
    // Holding a direction adds 16 a tick up to 352, or 32 with full lock up to 511, where 480 + 32
    // = 512 is cut by one. Letting go takes off 32 a tick, and a remainder under one step snaps to
    // centre: 36 goes to 0, not 4. Dropping full lock at 511 jumps to 352 in one tick.
    const CASE cases[] = {
        {"right", 0, PAD_STEER_RIGHT, {16, 32, 48, 64, 80, 96, 112, 128, 144, 160, 176, 192, 208, 224, 240, 256, 272,
                                       288, 304, 320, 336, 352, 352, 352}},
        {"left", 0, PAD_STEER_LEFT, {-16, -32, -48, -64, -80, -96, -112, -128, -144, -160, -176, -192, -208, -224,
                                     -240, -256, -272, -288, -304, -320, -336, -352, -352}},
        {"right, full lock", 0, PAD_STEER_RIGHT | PAD_FULL_LOCK,
         {32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 480, 511, 511}},
        {"left, full lock", 0, PAD_STEER_LEFT | PAD_FULL_LOCK,
         {-32, -64, -96, -128, -160, -192, -224, -256, -288, -320, -352, -384, -416, -448, -480, -511, -511}},
        {"let go from 100", 100, 0, {68, 36, 0, 0}},
        {"let go from -100", -100, 0, {-68, -36, 0, 0}},
        {"full lock let go at 511", 511, PAD_STEER_RIGHT, {352, 352}},
        {"both held", 0, PAD_STEER_RIGHT | PAD_STEER_LEFT, {0, 0}},
    };
    for (const CASE& c : cases) {
        // The previous case leaves the wheel turned, so the start is written each time. The
        // repeated values ending most lists check that the limit holds.
        car->steering = c.start;
        EXPECT_EQ(SteerFor(c.pad, int(c.expected.size())), c.expected) << c.name;
    }
}

TEST_F(ControlsTest, SteeringHeldCountsTicksAndTheDirectionIsNoted) {
    for (int i = 0; i < 100; i++) ApplyCarControls(PLAYER_CAR, PAD_STEER_LEFT);
    EXPECT_EQ(car->steerHold, 91);  // capped at 90 before each count
    // The sign is opposite to that of steering: left notes 1 here but drives steering negative.
    EXPECT_EQ(car->steerDirection, 1);
    ApplyCarControls(PLAYER_CAR, PAD_STEER_RIGHT);
    EXPECT_EQ(car->steerDirection, -1);
    ApplyCarControls(PLAYER_CAR, PAD_ACCELERATE);
    EXPECT_EQ(car->steerHold, 0);
    EXPECT_EQ(car->steerDirection, 0);
}

// Braking backward is reversing, and reverse fades out with the backward speed.
TEST_F(ControlsTest, TheBrakeReversesWithAForceThatFadesWithBackwardSpeed) {
    struct CASE {
        int32_t forwardSpeed;
        int32_t driveForce;
    };
    // Reverse force is full down to -22 units and falls evenly to nothing at -278, a span of 256.
    // At -150 that leaves 128 / 256 of 7000 = 3500; at -23 it is 6972.66, rounded away from zero.
    for (const CASE& c : {CASE{-150 * 4096, -3500}, CASE{-22 * 4096, -7000}, CASE{0, -7000},
                          CASE{400000, -7000}, CASE{-23 * 4096, -6973}, CASE{-278 * 4096, 0}}) {
        car->forwardSpeed = c.forwardSpeed;
        ApplyCarControls(PLAYER_CAR, PAD_BRAKE);
        EXPECT_EQ(car->driveForce, c.driveForce) << c.forwardSpeed;
    }
}

TEST_F(ControlsTest, DriveForceFollowsThePadAndTheCarType) {
    struct CASE {
        uint32_t pad;
        int32_t carType;
        int32_t fastCar;
        int32_t gearChange;
        int32_t driveForce;
    };
    // Type 16 doubles the 7000 and the fast car cheat doubles it again, so both give 28000. A gear
    // change leaves a force of 1, not 0, and the handbrake cancels the brake's reverse force.
    for (const CASE& c : {CASE{PAD_ACCELERATE, 0, 0, 0, 7000}, CASE{0, 0, 0, 0, 0}, CASE{PAD_ACCELERATE, 16, 0, 0, 14000},
                          CASE{PAD_ACCELERATE, 16, 1, 0, 28000}, CASE{PAD_ACCELERATE, 3, 1, 0, 14000},
                          CASE{PAD_ACCELERATE, 0, 0, 1, 1}, CASE{PAD_BRAKE | PAD_HANDBRAKE, 0, 0, 0, 0}}) {
        PlayerCarType = c.carType;
        OptionToggles.CheatFastCar = c.fastCar;
        car->gearChange = uint8_t(c.gearChange);
        car->forwardSpeed = 100000;
        ApplyCarControls(PLAYER_CAR, c.pad);
        EXPECT_EQ(car->driveForce, c.driveForce) << c.pad << " type " << c.carType;
    }
}

TEST_F(ControlsTest, HandbrakeAndBurnoutStates) {
    // Starts nonzero so that the handbrake clearing it can be seen.
    CruiseSpeed = 50;
    ApplyCarControls(PLAYER_CAR, PAD_HANDBRAKE | PAD_BURNOUT);
    EXPECT_EQ(car->handbrake, 1);
    EXPECT_EQ(car->burnout, 0);  // left as it was
    EXPECT_EQ(CruiseSpeed, 0);
    ApplyCarControls(PLAYER_CAR, PAD_BURNOUT);
    EXPECT_EQ(car->handbrake, 0);
    EXPECT_EQ(car->burnout, 1);
    ApplyCarControls(PLAYER_CAR, 0);
    EXPECT_EQ(car->burnout, 0);
}

// Above the burnout's top speed the burnout turns into plain acceleration in the same tick.
TEST_F(ControlsTest, ABurnoutAtSpeedBecomesAcceleration) {
    car->forwardSpeed = 663553;
    ApplyCarControls(PLAYER_CAR, PAD_BURNOUT);
    EXPECT_EQ(car->burnout, 0);
    EXPECT_EQ(car->driveForce, 7000);
    // The limit is 162 x 4096 and still counts as a burnout; one more, as above, does not.
    car->forwardSpeed = 663552;
    ApplyCarControls(PLAYER_CAR, PAD_BURNOUT);
    EXPECT_EQ(car->burnout, 1);
    EXPECT_EQ(car->driveForce, 0);
}

// Cruise engaged at 100 speed units drives with (200 - v) x 22, at most 8000, never negative,
// and lets go once the speed leaves 64..136.
TEST_F(ControlsTest, CruiseControlHoldsTheSpeedItWasSetAt) {
    car->forwardSpeed = 100 * 4096;
    ApplyCarControls(PLAYER_CAR, PAD_CRUISE);
    EXPECT_EQ(CruiseSpeed, 100);
    EXPECT_EQ(car->driveForce, 2200);
    struct CASE {
        int32_t speed;
        int32_t cruise;
        int32_t driveForce;
    };
    for (const CASE& c : {CASE{90, 100, 2420}, CASE{130, 100, 1540}, CASE{136, 100, 1408}, CASE{137, 0, 0},
                          CASE{64, 100, 2992}, CASE{63, 0, 0}, CASE{100, 100, 2200}}) {
        // Cases outside the range leave this at 0, and a cruise press would then take the current
        // speed as the new setting.
        CruiseSpeed = 100;
        car->forwardSpeed = c.speed * 4096;
        ApplyCarControls(PLAYER_CAR, PAD_CRUISE);
        EXPECT_EQ(CruiseSpeed, c.cruise) << c.speed;
        EXPECT_EQ(car->driveForce, c.driveForce) << c.speed;
    }
    // Far below the set speed the force is held at 8000.
    CruiseSpeed = 300;
    // The 200 in the formula is twice the set speed, so here (600 - 280) x 22 = 7040, still under
    // the cap. The next pair would give (800 - 370) x 22 = 9460.
    car->forwardSpeed = 280 * 4096;
    ApplyCarControls(PLAYER_CAR, PAD_CRUISE);
    EXPECT_EQ(car->driveForce, 7040);
    CruiseSpeed = 400;
    car->forwardSpeed = 370 * 4096;
    ApplyCarControls(PLAYER_CAR, PAD_CRUISE);
    EXPECT_EQ(car->driveForce, 8000);
    CruiseSpeed = 100;
    car->forwardSpeed = 100 * 4096;
    // Braking drops the cruise setting and applies full reverse force in the same tick.
    ApplyCarControls(PLAYER_CAR, PAD_BRAKE);
    EXPECT_EQ(CruiseSpeed, 0);
    EXPECT_EQ(car->driveForce, -7000);
}

TEST_F(ControlsTest, TheSirenSwitchesOncePerPress) {
    PlayerCarType = SIREN_CAR_TYPE;
    SirenOn = 0, SirenKeyLatch = 0;
    // Twenty held ticks are one press: the latch blocks further switching until a tick without the
    // horn, such as the one below, releases it.
    for (int i = 0; i < 20; i++) ApplyCarControls(PLAYER_CAR, PAD_HORN);
    EXPECT_EQ(SirenOn, 1);
    EXPECT_EQ(HornVolume, 0);
    ApplyCarControls(PLAYER_CAR, 0);
    for (int i = 0; i < 5; i++) ApplyCarControls(PLAYER_CAR, PAD_HORN);
    EXPECT_EQ(SirenOn, 0);
    EXPECT_EQ(HornVolume, -10000);
}

TEST_F(ControlsTest, TheHornSwellsAndStopsAtOnce) {
    PlayerCarType = 0;
    // A tick without the horn puts the volume at -10000 first. Each held tick then adds 4000, and
    // the third stops at 0 instead of 2000.
    ApplyCarControls(PLAYER_CAR, 0);
    std::vector<int32_t> seen;
    for (int i = 0; i < 4; i++) {
        ApplyCarControls(PLAYER_CAR, PAD_HORN);
        seen.push_back(HornVolume);
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{-6000, -2000, 0, 0}));
    ApplyCarControls(PLAYER_CAR, 0);
    EXPECT_EQ(HornVolume, -10000);
}

TEST_F(ControlsTest, TrafficCarsDoNotSteerFromAPad) {
    // Only the steering part of the pad is ignored for this car; the accelerator still works. The
    // lead car steers like the player.
    CAR_STATE* traffic = PlaceCar(7, 5000, 0, 0);
    ApplyCarControls(7, PAD_STEER_RIGHT | PAD_ACCELERATE);
    EXPECT_EQ(traffic->steering, 0);
    EXPECT_EQ(traffic->driveForce, 7000);
    ApplyCarControls(LEAD_CAR, PAD_STEER_RIGHT);
    EXPECT_EQ(Cars[LEAD_CAR].steering, 16);
    // The nearest numbers outside the car table on either side; these calls only have to return.
    ApplyCarControls(-1, PAD_ACCELERATE);
    ApplyCarControls(CAR_COUNT, PAD_ACCELERATE);
}

}  // namespace
