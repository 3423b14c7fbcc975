// The force model on the flat ground: suspension, hull contacts, the rear wheels in the air,
// the airborne kick, the bomb blast and the upright check.
#include <gtest/gtest.h>

#include <cstdlib>

#include "car_harness.h"
#include "frontend/config.h"
#include "frontend/gvars.h"
#include "interface/pause.h"
#include "interface/recording.h"
#include "missions/MScript.h"
#include "platform/gameloop.h"
#include "vehicles/controls.h"
#include "vehicles/cosmetics.h"
#include "vehicles/dynamics.h"
#include "vehicles/cops.h"
#include "vehicles/roadusers.h"
#include "vehicles/traffic.h"

namespace {

class DynamicsTest : public ::testing::Test {
protected:
    void SetUp() override { ResetCarWorld(); }
};

// At its ride height every wheel is compressed by 20: the spring holds 330 x 20 - 200 x prev.
TEST_F(DynamicsTest, ACarAtItsRideHeightPressesEachWheelByTwenty) {
    CAR_STATE* car = PlaceCar(0, 0, 0, 0);
    for (auto& wheel : car->wheelState) wheel[WHEEL_COMPRESSION] = 0;
    UpdateCarDynamics(car, 1);
    for (int w = 0; w < 4; w++) EXPECT_EQ(car->wheelState[w][WHEEL_COMPRESSION], 20) << w;
    EXPECT_EQ(car->wheelsDown, 4);
    // Four springs of 330 x 20 against one tick of gravity.
    EXPECT_EQ(car->pendingForce[1], 4 * 330 * 20 + GRAVITY_FORCE);
}

TEST_F(DynamicsTest, ACarSettlesOnItsSuspensionAtItsRideHeight) {
    for (int16_t ride : {int16_t(-179), int16_t(-200), int16_t(-160)}) {
        ResetCarWorld();
        for (auto& wheel : CarCosmetics[0].wheels) wheel.y = ride;
        CAR_STATE* car = PlaceCar(0, 0, 0, 0);
        car->position[1] += 60;  // dropped from a little above
        SyncCarBody(car, 1);
        DriveTicks(0, 400);
        EXPECT_NEAR(car->position[1], -ride, 2) << ride;
        EXPECT_EQ(car->speed, 0) << ride;
        EXPECT_EQ(car->wheelsDown, 4) << ride;
        EXPECT_EQ(car->position[0], 0);
        EXPECT_EQ(car->position[2], 0);
    }
}

TEST_F(DynamicsTest, CompressionIsHeldWithinSixtyAndAWheelLeavesTheGround) {
    struct CASE {
        int32_t centreY;
        uint8_t previous;
        int compression;
    };
    for (const CASE& c : {CASE{100, 16, 60}, CASE{150, 16, 49}, CASE{199, 16, 0}, CASE{400, 16, 0}, CASE{400, 0, 0}}) {
        ResetCarWorld();
        CAR_STATE* car = PlaceCar(0, 0, 0, 0);
        car->position[1] = c.centreY;
        SyncCarBody(car, 1);
        for (auto& wheel : car->wheelState) wheel[WHEEL_COMPRESSION] = c.previous;
        UpdateCarDynamics(car, 1);
        for (int w = 0; w < 4; w++) EXPECT_EQ(car->wheelState[w][WHEEL_COMPRESSION], c.compression) << c.centreY;
        // A wheel that has just come off the ground still counts once: its spring lets go.
        EXPECT_EQ(car->wheelsDown, c.compression == 0 && c.previous == 0 ? 0 : 4) << c.centreY;
    }
}

TEST_F(DynamicsTest, WithTheRearWheelsInTheAirTheForwardSpeedIsFixedByTheDrive) {
    struct CASE {
        int32_t driveForce;
        int32_t forwardSpeed;
    };
    for (const CASE& c : {CASE{7000, 1720320}, CASE{-7000, -1228800}, CASE{0, 0}}) {
        CAR_STATE* car = PlaceCar(0, 0, 0, 0);
        car->position[1] = 5000;
        SyncCarBody(car, 1);
        car->body.vel[2] = 300000;
        car->driveForce = c.driveForce;
        UpdateCarDynamics(car, 1);
        EXPECT_EQ(car->forwardSpeed, c.forwardSpeed) << c.driveForce;
    }
}

// An upright car tests its four lower corners; on its roof the other eight points find the
// ground and lift it.
TEST_F(DynamicsTest, ACarOnItsRoofIsLiftedByItsHull) {
    CAR_STATE* car = PlaceCar(0, 0, 0, 0);
    car->body.quat[0] = 0, car->body.quat[1] = 0, car->body.quat[2] = 4096, car->body.quat[3] = 0;
    car->position[1] = 100;
    car->body.pos[1] = 100 * 16;
    NormaliseQuat(&car->body, car);
    ASSERT_EQ(car->rotation[4], -4096);
    for (auto& wheel : car->wheelState) wheel[WHEEL_COMPRESSION] = 0;
    car->body.vel[1] = -400000;
    UpdateCarDynamics(car, 1);
    // Roof points at y 127 turned over lie 27 below the ground, and push back as it falls on them.
    EXPECT_EQ(car->position[1], 127);
    EXPECT_GT(car->pendingForce[1], 0);
    EXPECT_EQ(car->wheelsDown, 0);

    ResetCarWorld();
    CAR_STATE* upright = PlaceCar(0, 0, 0, 0);
    upright->position[1] = 100;
    SyncCarBody(upright, 1);
    UpdateCarDynamics(upright, 1);
    EXPECT_EQ(upright->position[1], 125);  // the lower rear corners at y -125
}

TEST_F(DynamicsTest, LeavingTheGroundKicksTheCarOnceAndStartsTheDebris) {
    CAR_STATE* car = PlaceCar(0, 0, 0, 0);
    UpdateAirborneDebris(car);
    EXPECT_EQ(GroundedFlag, 1);
    for (auto& wheel : car->wheelState) wheel[WHEEL_COMPRESSION] = 0;
    UpdateAirborneDebris(car);
    EXPECT_EQ(GroundedFlag, 0);
    EXPECT_EQ(AirborneDebrisTimer, 49);
    EXPECT_EQ(car->body.angVel[0], 50 * 4096);
    EXPECT_EQ(car->body.angVel[1], 0);
    UpdateAirborneDebris(car);
    EXPECT_EQ(car->body.angVel[0], 50 * 4096);
    EXPECT_EQ(AirborneDebrisTimer, 48);
    car->wheelState[2][WHEEL_COMPRESSION] = 5;
    UpdateAirborneDebris(car);
    EXPECT_EQ(AirborneDebrisTimer, 0);
    EXPECT_EQ(GroundedFlag, 1);
}

// The blast wrecks every car but the player's on its first tick, and a cop among them is
// disabled; one right on its centre takes no push rather than a division by zero.
TEST_F(DynamicsTest, TheBombBlastWrecksTrafficAndSparesThePlayer) {
    CAR_STATE* player = PlaceCar(0, 0, 0, 0);
    CAR_STATE* near = PlaceCar(1, 2000, 0, 0);
    CAR_STATE* centre = PlaceCar(2, 0, 5000, 0);
    CAR_STATE* far = PlaceCar(3, 40000, 0, 0);
    BombTriggered = 1;
    BombBlastStart = 1;
    ExplosionCentre[0] = 0, ExplosionCentre[1] = 0, ExplosionCentre[2] = 5000;
    DentQueueCount = 0;
    // The near car is a patrolling cop.
    ASSERT_GE(near->id, 1);
    TrafficSlots[near->id - 1].control = CONTROL_DRIVING;
    TrafficSlots[near->id - 1].copSlot = 1;
    BindCopRecord(0, near, 1.0f);
    for (CAR_STATE* car : {player, near, centre, far}) UpdateCarDynamics(car, car == player);
    EXPECT_EQ(CopSlots[0].wrecked, 1) << "the cop caught in the blast is disabled";
    EXPECT_EQ(CopSlots[1].wrecked, 0);
    TrafficSlots[near->id - 1] = {};
    ReleaseCopRecord(0);
    CopSlots[0].wrecked = 0;
    EXPECT_EQ(player->totalDamage, 0);
    for (CAR_STATE* car : {near, centre, far}) {
        EXPECT_EQ(car->totalDamage, 24570);
        for (int32_t zone : car->damageZones) EXPECT_EQ(zone, 4095);
    }
    EXPECT_EQ(DentQueueCount, 3);
    EXPECT_GT(near->pendingForce[0], 0);  // thrown away from the centre
    EXPECT_EQ(centre->pendingForce[0], 0);
    EXPECT_EQ(far->pendingForce[0], 0);  // out of the blast's reach
    BombTriggered = 0;
    BombBlastStart = 0;
}

TEST_F(DynamicsTest, TheMissionFailsWhenThePlayerStaysOffItsWheels) {
    struct CASE {
        int32_t cheat;
        int ticksToFail;
    };
    for (const CASE& c : {CASE{0, 301}, CASE{1, 601}}) {
        ResetCarWorld();
        OptionToggles.CheatFastCar = c.cheat;
        UprightTimer = 0;
        Cars[0].wheelsDown = 2;
        for (int t = 1; t < c.ticksToFail; t++) {
            CheckCarUpright();
            ASSERT_NE(MissionState.Objective, OBJECTIVE_FAILED) << t;
        }
        CheckCarUpright();
        EXPECT_EQ(MissionState.Objective, OBJECTIVE_FAILED);
        EXPECT_EQ(MissionState.FailReason, 2);
        EXPECT_EQ(MissionState.EndCountdown, 90);
    }
}

// While a chase is recorded the player drives the lead car; the player's own car stands parked
// and undriven, its wheels never counted.
TEST_F(DynamicsTest, WhileAChaseIsRecordedTheLeadCarMustStayOnItsWheels) {
    ChaseRecording = 1;
    Cars[0].wheelsDown = 0;
    Cars[LEAD_CAR].wheelsDown = 4;
    for (int t = 0; t < 2 * UPRIGHT_LIMIT; t++) CheckCarUpright();
    EXPECT_NE(MissionState.Objective, OBJECTIVE_FAILED);
    EXPECT_EQ(UprightTimer, 0);
    Cars[LEAD_CAR].wheelsDown = 1;
    for (int t = 0; t <= UPRIGHT_LIMIT; t++) CheckCarUpright();
    EXPECT_EQ(MissionState.Objective, OBJECTIVE_FAILED) << "the lead car on its roof fails the recording";
    ChaseRecording = 0;
}

TEST_F(DynamicsTest, TheUprightTimerRestartsOnThreeWheelsAndWaitsWhilePaused) {
    Cars[0].wheelsDown = 1;
    for (int t = 0; t < 200; t++) CheckCarUpright();
    EXPECT_EQ(UprightTimer, 200);
    GamePaused = 1;
    CheckCarUpright();
    FlyByActive = 1;
    GamePaused = 0;
    CheckCarUpright();
    FlyByActive = 0;
    EXPECT_EQ(UprightTimer, 200);
    Cars[0].wheelsDown = 3;
    CheckCarUpright();
    EXPECT_EQ(UprightTimer, 0);
}

}  // namespace

namespace {

// The heading after a steady right turn of one car, driven by its pad.
int32_t TurnWith(int carIndex, uint32_t assist) {
    ResetCarWorld();
    HandlingAssist = assist;
    CAR_STATE* car = PlaceCar(carIndex, 0, 0, 0);
    for (int t = 0; t < 160; t++) {
        DynamicsQueueCount = 0;
        ApplyCarControls(carIndex, t < 90 ? PAD_ACCELERATE : PAD_ACCELERATE | PAD_STEER_RIGHT);
        QueueCarDynamics(car, 1);
        StepCarPhysics();
    }
    return car->heading;
}

// The handling assist leans on the front axle while the steering is held; the lead car always
// has it, the player's car only with the option on.
TEST(HandlingAssistTest, ThePlayerTurnsByTheOptionAndTheLeadCarAlways) {
    EXPECT_NE(TurnWith(PLAYER_CAR, 1), TurnWith(PLAYER_CAR, 0));
    EXPECT_EQ(TurnWith(LEAD_CAR, 1), TurnWith(LEAD_CAR, 0));
    EXPECT_EQ(TurnWith(LEAD_CAR, 0), TurnWith(PLAYER_CAR, 1));
}

}  // namespace
