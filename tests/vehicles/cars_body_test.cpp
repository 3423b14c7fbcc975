// The car records' rigid bodies: the sine table, quaternions and matrices, resets, the rest
// state, the dent queue and the level start.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>

#include "car_harness.h"
#include "frontend/gvars.h"
#include "vehicles/cosmetics.h"
#include "vehicles/roadusers.h"

namespace {

TEST(FixedSineTableTest, HoldsAFullTurnOfSinesWithTheFirstQuarterRepeated) {
    for (int i = 0; i < 4096; i++) {
        const double exact = 4096.0 * std::sin(2.0 * std::numbers::pi * i / 4096.0);
        ASSERT_LE(std::abs(FixedSineTable[size_t(i)] - exact), 7.0) << i;
    }
    // The extra quarter lets a cosine be read as the sine 1024 entries further on without wrapping
    // the index: angle 4095 reads entry 5119, the last one checked here.
    for (int i = 0; i < 1024; i++) ASSERT_EQ(FixedSineTable[size_t(4096 + i)], FixedSineTable[size_t(i)]) << i;
    for (int a : {0, 100, 1024, 2047, 3000, 4095})
        EXPECT_NEAR(FixedCosine(a), 4096.0 * std::cos(2.0 * std::numbers::pi * a / 4096.0), 7.0) << a;
}

class CarBodyTest : public ::testing::Test {
protected:
    void SetUp() override { ResetCarWorld(); }
};

// The body keeps its position in sixteenths of a unit, so x 1234 becomes 19744. Position, physics
// position and body position must agree after a reset, and the matrix counts 4096 as one. Gravity
// is already pending, ready for the first step.
TEST_F(CarBodyTest, AResetBodyStandsUprightAtRestWhereItWasPut) {
    const int32_t at[3] = {1234, 5678, -910};
    CAR_STATE* car = ResetCarBody(&Cars[3], at);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(car->position[i], at[i]);
        EXPECT_EQ(car->physicsPosition[i], at[i]);
        EXPECT_EQ(car->body.pos[i], at[i] * 16);
    }
    const int16_t identity[9] = {4096, 0, 0, 0, 4096, 0, 0, 0, 4096};
    for (int i = 0; i < 9; i++) EXPECT_EQ(car->rotation[i], identity[i]) << i;
    EXPECT_EQ(car->pendingForce[1], GRAVITY_FORCE);
}

TEST_F(CarBodyTest, ACarInTheAirFallsByHalfOfOneTicksGravity) {
    CAR_STATE* car = PlaceCar(0, 0, 0, 0);
    // High enough that no wheel reaches the ground, so gravity alone acts. Car heights grow
    // upward, hence the negative velocity.
    const int32_t high[3] = {0, 20000, 0};
    ResetCarBody(car, high);
    QueueCarDynamics(car, 1);
    StepCarPhysics();
    EXPECT_EQ(car->body.vel[1], -5461);
    EXPECT_EQ(car->wheelsDown, 0);
}

// The heading a body is turned to comes back out of its matrix, at the quarter turns exactly.
TEST_F(CarBodyTest, TheHeadingOfASyncedBodyIsRecoveredByTheStep) {
    struct CASE {
        int32_t heading;
        int16_t m02, m22;
    };
    // Entries 2 and 8 of the matrix hold the sine and cosine of the heading, scaled by 4096: a
    // quarter turn, 1024, gives 4096 and 0.
    for (const CASE& c : {CASE{0, 0, 4096}, CASE{1024, 4096, 0}, CASE{2048, 0, -4096}, CASE{3072, -4096, 0}}) {
        CAR_STATE* car = PlaceCar(0, 0, 0, c.heading);
        EXPECT_NEAR(car->rotation[2], c.m02, 2) << c.heading;
        EXPECT_NEAR(car->rotation[8], c.m22, 2) << c.heading;
        QueueCarDynamics(car, 1);
        StepCarPhysics();
        EXPECT_EQ(car->heading, c.heading);
        // Emptied by hand so that the next round's step handles just the car that round queues.
        DynamicsQueueCount = 0;
    }
    // The body holds half-angles and the matrix rounds, so a heading comes back within two units.
    for (int32_t heading = 0; heading < 4096; heading++) {
        CAR_STATE* car = PlaceCar(0, 0, 0, heading);
        QueueCarDynamics(car, 1);
        StepCarPhysics();
        // Brings the difference into -2048..2047, so headings on either side of zero count as
        // close: 1 recovered from 4095 gives 2, not -4094.
        const int32_t off = ((car->heading - heading + 2048) & 0xfff) - 2048;
        ASSERT_LE(std::abs(off), 2) << heading;
        DynamicsQueueCount = 0;
    }
}

TEST_F(CarBodyTest, AQuaternionTooShortToNormaliseBecomesTheIdentity) {
    CAR_STATE* car = &Cars[1];
    BODY_STATE body = {};
    body.quat[0] = 10, body.quat[1] = 20;
    // The length of (10, 20, 0, 0) is about 22 where 4096 is one. NormaliseQuat also rewrites the
    // car's matrix from the result, so both must show the identity.
    NormaliseQuat(&body, car);
    EXPECT_EQ(body.quat[3], 4096);
    EXPECT_EQ(body.quat[0], 0);
    EXPECT_EQ(car->rotation[0], 4096);
    EXPECT_EQ(car->rotation[4], 4096);
}

// A resting car's small pushes are dropped; a big enough one wakes it.
TEST_F(CarBodyTest, ACarAtRestKeepsStillUntilItIsPushedHardEnough) {
    struct CASE {
        int32_t vx;
        bool wakes;
    };
    for (const CASE& c : {CASE{0, false}, CASE{600, false}, CASE{990, false}, CASE{1500, true}, CASE{2000, true}}) {
        ResetCarWorld();
        CAR_STATE* car = PlaceCar(0, 0, 0, 0);
        // Lets the car come to a full rest first, since the threshold applies to a resting car.
        // The pushes place it somewhere between 990, which is dropped, and 1500, which wakes the
        // car.
        DriveTicks(0, 100);
        ASSERT_EQ(car->speed, 0);
        const int32_t z = car->position[2];
        car->body.vel[0] = c.vx;
        // DriveTick queues the car as well, so the old entry is removed and the push is judged
        // after a single step. That step runs without the tyre stage.
        DynamicsQueueCount = 0;
        QueueCarDynamics(car, 1);
        StepCarPhysics();
        if (c.wakes) {
            EXPECT_NE(car->body.vel[0], 0) << c.vx;
            EXPECT_EQ(car->speed, 1) << c.vx;
        } else {
            EXPECT_EQ(car->body.vel[0], 0) << c.vx;
            EXPECT_EQ(car->body.vel[2], 0) << c.vx;
            EXPECT_EQ(car->position[2], z) << c.vx;
        }
    }
}

// Two such spins added together make 4000000000, beyond the 2147483647 an int32_t holds, so the
// step has to limit values before they overflow. The spin must end within 16777216, which is 4096
// * 4096; the velocity is only run through the step, not checked.
TEST_F(CarBodyTest, SpinIsHeldWithinItsLimitAndHugeMotionStaysDefined) {
    CAR_STATE* car = PlaceCar(0, 0, 0, 0);
    for (int i = 0; i < 3; i++) {
        car->body.angVel[i] = 2000000000;
        car->body.vel[i] = 1900000000;
    }
    QueueCarDynamics(car, 1);
    StepCarPhysics();
    for (int i = 0; i < 3; i++) {
        EXPECT_LE(car->body.angVel[i], 16777216);
        EXPECT_GE(car->body.angVel[i], -16777216);
    }
}

// The chase mode puts every queued car through the four sub-steps; they carry it as far as the
// single step does. Training forbids the full step.
TEST_F(CarBodyTest, TheFullStepMovesABodyAsFarAsTheSingleStep) {
    // Flies one car for ten ticks and returns a copy of it, because the next flight reuses the
    // same record in Cars.
    auto flight = [](int32_t chase, int32_t training) {
        ResetCarWorld();
        ChasePlayback = chase;
        TrainingGame = training;
        CAR_STATE* car = PlaceCar(0, 0, 0, 0);
        const int32_t high[3] = {500, 20000, -700};
        ResetCarBody(car, high);
        // A velocity of 8192 is one unit per tick, so these carry the car 100 units in x and -50
        // in z each tick. After ten ticks x goes from 500 to 1500 and z from -700 to -1200.
        car->body.vel[0] = 819200, car->body.vel[2] = -409600;
        car->body.angVel[1] = 3000000;
        for (int t = 0; t < 10; t++) {
            DynamicsQueueCount = 0;
            QueueCarDynamics(car, 1);
            StepCarPhysics();
        }
        ChasePlayback = TrainingGame = 0;
        return *car;
    };
    const CAR_STATE single = flight(0, 0), full = flight(1, 0), training = flight(1, 1);
    for (int i = 0; i < 3; i++) {
        // Sixteen steps of the body's position are one whole unit, the most the two paths may
        // drift apart. With training on, the chase flight takes the single step too and must match
        // it exactly.
        EXPECT_NEAR(full.body.pos[i], single.body.pos[i], 16) << i;
        EXPECT_EQ(training.body.pos[i], single.body.pos[i]) << i;
    }
    EXPECT_EQ(single.position[0], 500 + 10 * 100);
    EXPECT_EQ(single.position[2], -700 - 10 * 50);
    EXPECT_NEAR(full.heading, single.heading, single.heading / 50);  // the sub-steps round eight times
    EXPECT_GT(single.heading, 0) << "the spin turned it";
}

// The queue has room for exactly CAR_COUNT entries, and one more request leaves it as it was. The
// second argument ends up in the car's padDriven.
TEST_F(CarBodyTest, TheQueueTakesEveryCarOnceAndRefusesMore) {
    for (int i = 0; i < CAR_COUNT; i++) QueueCarDynamics(&Cars[i], i == 0);
    EXPECT_EQ(DynamicsQueueCount, CAR_COUNT);
    QueueCarDynamics(&Cars[5], 0);
    EXPECT_EQ(DynamicsQueueCount, CAR_COUNT);
    EXPECT_EQ(DynamicsQueue[CAR_COUNT - 1], &Cars[CAR_COUNT - 1]);
    EXPECT_EQ(Cars[0].padDriven, 1);
    EXPECT_EQ(Cars[1].padDriven, 0);
}

TEST_F(CarBodyTest, TheDentQueueHoldsEveryCarOnceAndRefusesStraySlots) {
    DentQueueCount = 0;
    // Dent slots run from -1, the player's car, to 64, which makes 66 entries. Slot 65 is the
    // first one refused at the upper end.
    for (int slot = -1; slot < LEAD_CAR; slot++) QueueCarDent(slot);
    EXPECT_EQ(DentQueueCount, 66);
    QueueCarDent(7);
    EXPECT_EQ(DentQueueCount, 66);
    DentQueueCount = 0;
    for (int slot : {-2, 65, 1000, -100}) QueueCarDent(slot);
    EXPECT_EQ(DentQueueCount, 0);
}

// A damaged car is queued for its dents on the first tick on which TickCounter plus its queue
// position is a multiple of four, or at once in training.
TEST_F(CarBodyTest, ADamagedCarQueuesItsDentsEveryFourthTick) {
    struct CASE {
        uint32_t tick;
        int32_t training;
        bool queued;
    };
    for (const CASE& c : {CASE{0, 0, true}, CASE{1, 0, false}, CASE{2, 0, false}, CASE{4, 0, true}, CASE{3, 1, true}}) {
        ResetCarWorld();
        DentQueueCount = 0;
        TrainingGame = c.training;
        TickCounter = c.tick;
        CAR_STATE* car = PlaceCar(0, 0, 0, 0);
        // The car is alone in the queue, at position 0, so the tick alone decides: 0 and 4 queue
        // it, 1 and 2 do not. When it is not queued the pending flag stays set, so a later tick
        // can still take it.
        car->dentPending = 1;
        QueueCarDynamics(car, 1);
        StepCarPhysics();
        EXPECT_EQ(DentQueueCount, c.queued ? 1 : 0) << c.tick;
        EXPECT_EQ(car->dentPending, c.queued ? 0 : 1) << c.tick;
        if (c.queued) {
            EXPECT_EQ(DentQueue[0], -1);
        }
    }
}

// A model whose wheels hang y below the centre is set down with its centre y above the ground.
TEST_F(CarBodyTest, TheLevelStartSettlesThePlayersCarAtItsRideHeight) {
    for (int16_t ride : {int16_t(-179), int16_t(-200), int16_t(-150)}) {
        ResetCarWorld();
        for (auto& wheel : CarCosmetics[0].wheels) wheel.y = ride;
        // The height of 9999 must be thrown away while x is kept. With wheels at -179 the car ends
        // at y 179 and its body at 2864.
        Cars[0].position[0] = 3000, Cars[0].position[1] = 9999, Cars[0].position[2] = -4500;
        InitCars();
        EXPECT_EQ(Cars[0].position[1], -ride);
        EXPECT_EQ(Cars[0].body.pos[1], -ride * 16);
        EXPECT_EQ(Cars[0].position[0], 3000);
        // The starting compression is the same for each ride height, since the centre is set from
        // the wheel's own y. InitCars also gives the other cars their index as id.
        for (int w = 0; w < 4; w++) EXPECT_EQ(Cars[0].wheelState[w][WHEEL_COMPRESSION], 16);
        for (int i = 1; i < CAR_COUNT; i++) ASSERT_EQ(Cars[i].id, i);
    }
}

TEST(CosmeticsTest, TheFirstBuiltInCarHasItsMeasures) {
    const CAR_COSMETICS& car = PlayerCarCosmetics[0];
    // Wheels 0 and 1 are on the +x side and 2 and 3 on the -x side, with the front one first in
    // each pair. Front is +z, the way a car drives at heading 0.
    const int16_t wheels[4][3] = {{186, -179, 305}, {186, -179, -284}, {-186, -179, 305}, {-186, -179, -284}};
    for (int w = 0; w < 4; w++) {
        EXPECT_EQ(car.wheels[w].x, wheels[w][0]);
        EXPECT_EQ(car.wheels[w].y, wheels[w][1]);
        EXPECT_EQ(car.wheels[w].z, wheels[w][2]);
    }
    const int16_t corners[4][3] = {{185, -125, -515}, {-185, -125, -515}, {172, -117, 505}, {-172, -117, 505}};
    for (int c = 0; c < 4; c++) {
        EXPECT_EQ(car.hullPoints[c].x, corners[c][0]);
        EXPECT_EQ(car.hullPoints[c].y, corners[c][1]);
        EXPECT_EQ(car.hullPoints[c].z, corners[c][2]);
    }
    EXPECT_EQ(car.halfWidth, 188);
    EXPECT_EQ(car.halfHeight, 127);
    EXPECT_EQ(car.halfLength, 517);
    // The sign of x is left open here; the next check only demands that lights 0 and 1 mirror each
    // other.
    EXPECT_FLOAT_EQ(std::abs(car.lightPoints[0].x), 115.6f);
    EXPECT_FLOAT_EQ(car.lightPoints[0].x, -car.lightPoints[1].x);
    EXPECT_FLOAT_EQ(car.lightPoints[0].y, 44.1f);
    EXPECT_FLOAT_EQ(car.lightPoints[0].z, -489.6f);
    EXPECT_FLOAT_EQ(std::abs(car.lightPoints[6].x), 123.3f);
    EXPECT_FLOAT_EQ(car.lightPoints[6].y, 38.0f);
    EXPECT_FLOAT_EQ(car.lightPoints[6].z, 496.5f);
}

// Every built-in record is a car the physics can stand on its wheels.
TEST(CosmeticsTest, EveryBuiltInCarIsASensibleCar) {
    // Checks relations rather than measures, so they hold for any body shape: wheels level with
    // each other, wheel 0 ahead of the centre and wheel 1 behind it, left and right at equal
    // distance, and the body longer than wide.
    for (int type = 0; type < PLAYER_CAR_TYPE_COUNT; type++) {
        const CAR_COSMETICS& car = PlayerCarCosmetics[size_t(type)];
        EXPECT_EQ(car.driveForce, 7000) << type;
        EXPECT_TRUE(car.lightFlags & 0x0008) << type;
        EXPECT_LT(car.wheels[0].y, -100) << type;
        for (int w = 1; w < 4; w++) EXPECT_EQ(car.wheels[w].y, car.wheels[0].y) << type;
        EXPECT_GT(car.wheels[0].z, 0) << type;
        EXPECT_LT(car.wheels[1].z, 0) << type;
        EXPECT_EQ(car.wheels[0].x, -car.wheels[2].x) << type;
        EXPECT_GT(car.halfLength, car.halfWidth) << type;
        for (int c = 0; c < 4; c++) {
            EXPECT_GT(car.hullPoints[c].y, car.wheels[0].y) << type;  // the wheels reach lower than the hull
            EXPECT_LE(std::abs(car.hullPoints[c].z), car.halfLength) << type;
        }
    }
}

}  // namespace
