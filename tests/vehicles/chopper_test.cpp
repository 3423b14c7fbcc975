// The mission props tick by tick: the bomb box sliding in the car, its stress and the tipping
// that set it off and fail the mission, the explosion's colour, and the helicopter's climb.
#include <gtest/gtest.h>

#include <algorithm>

#include "frontend/gvars.h"
#include "interface/pause.h"
#include "missions/MScript.h"
#include "platform/maths.h"
#include "vehicles/cameras.h"
#include "vehicles/cars.h"
#include "vehicles/chopper.h"

namespace {

// Mission props are stepped one tick at a time by calling their update functions directly and
// comparing the shared globals with exact numbers. The bomb box tests set up a still, level car,
// change its motion, its tilt or the box's own state, and call UpdateBombBox. The explosion colour
// is a plain function of time, checked where its stages meet. The helicopter test sets its state
// by hand, then moves the mission clock past the start second and follows the climb.
class BombBoxTest : public testing::Test {
protected:
    void SetUp() override {
        // The mask wraps the index, so any entries past a full turn repeat those at its beginning.
        for (int i = 0; i < SINE_TABLE_ENTRIES; i++) SineTable[i] = ComputeSineEntry(i & ANGLE_MASK);
        // The car is a global that the tests tilt, push and damage, so it starts from zero each
        // time.
        Cars[PLAYER_CAR] = CAR_STATE{};
        // Heading 1024: the car's across axis is world z.
        Cars[PLAYER_CAR].heading = 1024;
        GamePaused = 0;
        MissionState.Objective = 0;
        InitBombBox();
    }
    // One tick in which the car's velocity along z changed by dz.
    static void Push(int32_t dz) {
        Cars[PLAYER_CAR].body.vel[2] += dz;
        UpdateBombBox();
    }
};

TEST_F(BombBoxTest, StaticFrictionHoldsTheBoxUpToItsStrength) {
    Push(7500);
    EXPECT_EQ(BoxVelocity[0], 0.0f);
    EXPECT_EQ(BoxVelocity[2], 0.0f);
    EXPECT_EQ(BoxOffset[0], 20.0f) << "at rest";
    // The car's velocity adds up to 15001 here, but what counts is the change within the tick,
    // 7501, one more than the box withstood before.
    Push(7501);
    EXPECT_NE(BoxVelocity[0], 0.0f) << "beyond it the box slides across the load space";
    EXPECT_LT(BoxOffset[0], 20.0f) << "away from the push";
}

TEST_F(BombBoxTest, StressBeyond5119SetsTheBombOffAndFailsTheMission) {
    BoxStress = 5119;
    UpdateBombBox();
    EXPECT_EQ(BombTriggered, 0);
    // Stress is written outright instead of raised by one, so the result does not hang on what the
    // previous tick did to it.
    BoxStress = 5120;
    UpdateBombBox();
    EXPECT_EQ(BombTriggered, 1);
    EXPECT_EQ(BombBlastStart, 1);
    EXPECT_EQ(BoxSmoke, 80);
    EXPECT_EQ(CameraMode, CAMERA_TARGET_POINT);
    EXPECT_EQ(MissionState.Objective, 0xff0);
    EXPECT_EQ(MissionState.FailReason, 1);
    EXPECT_EQ(MissionState.EndCountdown, 180);
    for (int32_t zone : Cars[PLAYER_CAR].damageZones) EXPECT_EQ(zone, 4095) << "full damage, inside the zones' range";
    UpdateBombBox();
    EXPECT_EQ(BombBlastStart, 0) << "only on the blast's tick";
    EXPECT_EQ(ExplosionTimer, 2);
    EXPECT_EQ(ExplosionSpin[0], 2);
    EXPECT_EQ(ExplosionSpin[1], 903);
}

TEST_F(BombBoxTest, ACarRolledPast512SetsItOff) {
    const struct {
        int16_t pitch, roll;
        bool explodes;
    } cases[] = {{0, 512, false}, {0, 513, true}, {3583, 0, true}, {3584, 0, false}, {512, 3584, false}};
    for (const auto& c : cases) {
        // Without a fresh start, a blast in one case would still show as triggered in the next.
        InitBombBox();
        Cars[PLAYER_CAR].pitch = c.pitch;
        Cars[PLAYER_CAR].roll = c.roll;
        UpdateBombBox();
        EXPECT_EQ(BombTriggered == 1, c.explodes) << c.pitch << ", " << c.roll;
    }
}

TEST_F(BombBoxTest, HittingAWallStopsTheBoxAndStressesIt) {
    BoxVelocity[2] = 200.0f;
    BoxOffset[2] = 380.0f;
    UpdateBombBox();
    EXPECT_EQ(BoxOffset[2], 390.0f);
    EXPECT_EQ(BoxVelocity[2], 0.0f);
    // The bound uses 190 rather than the starting 200, which leaves room for the box to lose a
    // little speed before it reaches the wall.
    EXPECT_GE(BoxStress, 5 * 190) << "five times the speed it hit with";
}

TEST(ExplosionTest, TheFireballCoolsFromWhiteThroughYellowToDarkRed) {
    // The times sit on both sides of the joins at 64 and 128. Red falls by one a step at first,
    // 255 - 63 = 192, while blue falls by four, 255 - 252 = 3; in the last stage red falls by two,
    // 127 - 126 = 1.
    const struct {
        int32_t t, r, g, b;
    } cases[] = {{0, 255, 255, 255}, {63, 192, 192, 3}, {64, 191, 191, 0}, {127, 128, 65, 0}, {128, 127, 64, 0},
                 {191, 1, 1, 0}};
    for (const auto& c : cases) {
        int32_t rgb[3];
        GetExplosionColour(c.t, rgb);
        EXPECT_EQ(rgb[0], c.r) << c.t;
        EXPECT_EQ(rgb[1], c.g) << c.t;
        EXPECT_EQ(rgb[2], c.b) << c.t;
    }
}

TEST(ChopperTest, TheHelicopterWaitsForItsSecondThenClimbsTurningAsItGoes) {
    for (int i = 0; i < SINE_TABLE_ENTRIES; i++) SineTable[i] = ComputeSineEntry(i & ANGLE_MASK);
    GamePaused = 0;
    ChopperPosition[0] = ChopperPosition[2] = 0.0f;
    ChopperPosition[1] = -2000.0f;
    ChopperHeight = -2000;
    ChopperBaseYaw = 300;
    ChopperYaw = 300;
    ChopperPitch = 0;
    for (float& v : ChopperVelocity) v = 0.0f;
    ChopperLift = 0.0f;
    ChopperFlightTicks = 0;
    ChopperFlying = 0;
    ChopperStartSecond = 5;
    MissionTimer = MISSION_TIMER{};
    // One second short of the start, so the call below must leave the helicopter on its spot.
    MissionTimer.Seconds = 4;
    HandleHelicopter(0);
    EXPECT_EQ(ChopperFlying, 0);
    EXPECT_EQ(ChopperPosition[1], -2000.0f);
    MissionTimer.Seconds = 5;
    HandleHelicopter(0);
    EXPECT_EQ(ChopperFlying, 1);
    // Together with the call that started the flight this makes 100 flying ticks, the last of them
    // worked out with 99, as the pitch and yaw below show.
    for (int tick = 1; tick < 100; tick++) HandleHelicopter(0);
    EXPECT_LT(ChopperPosition[1], -2000.0f) << "it has risen (y grows downward)";
    EXPECT_GE(ChopperPosition[1], -2000.0f - 1000.0f - 200.0f) << "toward 1000 above its height first";
    // -89.1 is cut to -89 and wraps to 4007; the yaw is 594 + 300 = 894.
    EXPECT_EQ(ChopperPitch, int16_t(int32_t(-180.0f * 99.0f / 200.0f) & 0xfff));
    EXPECT_EQ(ChopperYaw, int16_t((int32_t(1200.0f * 99.0f / 200.0f) + 300) & 0xfff));
    float highest = ChopperPosition[1];
    for (int tick = 0; tick < 2000; tick++) {
        HandleHelicopter(0);
        // The smallest y is the highest point, as y grows downward.
        highest = std::min(highest, ChopperPosition[1]);
        EXPECT_LE(ChopperPosition[1], -2000.0f) << "never below its height";
    }
    EXPECT_LT(highest, -2000.0f - 12500.0f) << "then on to 13000 above it";
    // The rotor also turned in the call before the start: 1 + 100 + 2000 = 2101 calls at 90 each,
    // which wraps to 674.
    EXPECT_EQ(ChopperRotorAngle, (2101 * 90) & 0xfff);
    // The start second is a global, so it is put back to keep the helicopter from taking off in a
    // later test.
    ChopperStartSecond = CHOPPER_NEVER;
}

}  // namespace
