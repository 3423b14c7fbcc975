// The car records: one fixed-size record per car of the level, the player's first.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int CAR_COUNT = 66;
constexpr int PLAYER_CAR = 0;
constexpr int LEAD_CAR = 65;

// The rigid body in 1/16 world unit; the same thirteen words also hold its time derivative.
struct BODY_STATE {
    int32_t pos[3];
    int32_t quat[4];
    int32_t vel[3];
    int32_t angVel[3];
};
static_assert(sizeof(BODY_STATE) == 52);

// Read and written raw (chase start files, "StartPos.%d", "STARTPOS.X"), so the byte layout is
// the file's.
struct CAR_STATE {
    uint8_t id;
    uint8_t unused1;
    uint8_t model;
    uint8_t padDriven;
    int16_t rotation[9];
    uint8_t padding22[2];
    int32_t physicsPosition[3];
    BODY_STATE body;
    int32_t pendingForce[3];
    int32_t unused100;
    int32_t pendingTorque[3];
    int32_t unused116;
    uint8_t wheelState[4][4];
    int32_t groundPoints[4][4];
    int32_t position[3];
    int32_t unused212;
    int32_t velocityWhole[3];
    int32_t unused228;
    int16_t pitch;
    int16_t yaw;
    int16_t roll;
    uint8_t padding238[2];
    int32_t wheelsDown;
    int32_t wheelsInWater;
    int32_t driveForce;
    int32_t steering;
    int32_t heading;
    int32_t handbrake;
    int32_t burnout;
    int32_t forwardSpeed;
    int32_t speed;
    int32_t frontSlip;
    int32_t rearSlip;
    int32_t damageZones[6];
    int32_t unused308;
    int32_t totalDamage;
    int16_t needsFullStep;
    uint8_t copDriving;
    uint8_t dentPending;
    int8_t steerHold;
    int8_t steerDirection;
    uint8_t engineState;
    uint8_t gearChange;
    uint16_t engineRevs;
    int16_t engineLevel;
};
static_assert(sizeof(CAR_STATE) == 328);
static_assert(offsetof(CAR_STATE, rotation) == 4);
static_assert(offsetof(CAR_STATE, physicsPosition) == 24);
static_assert(offsetof(CAR_STATE, body) == 36);
static_assert(offsetof(CAR_STATE, pendingForce) == 88);
static_assert(offsetof(CAR_STATE, pendingTorque) == 104);
static_assert(offsetof(CAR_STATE, wheelState) == 120);
static_assert(offsetof(CAR_STATE, groundPoints) == 136);
static_assert(offsetof(CAR_STATE, position) == 200);
static_assert(offsetof(CAR_STATE, velocityWhole) == 216);
static_assert(offsetof(CAR_STATE, pitch) == 232);
static_assert(offsetof(CAR_STATE, yaw) == 234);
static_assert(offsetof(CAR_STATE, roll) == 236);
static_assert(offsetof(CAR_STATE, wheelsDown) == 240);
static_assert(offsetof(CAR_STATE, driveForce) == 248);
static_assert(offsetof(CAR_STATE, heading) == 256);
static_assert(offsetof(CAR_STATE, forwardSpeed) == 268);
static_assert(offsetof(CAR_STATE, speed) == 272);
static_assert(offsetof(CAR_STATE, damageZones) == 284);
static_assert(offsetof(CAR_STATE, totalDamage) == 312);
static_assert(offsetof(CAR_STATE, needsFullStep) == 316);
static_assert(offsetof(CAR_STATE, copDriving) == 318);
static_assert(offsetof(CAR_STATE, steerHold) == 320);
static_assert(offsetof(CAR_STATE, engineState) == 322);
static_assert(offsetof(CAR_STATE, engineRevs) == 324);
static_assert(offsetof(CAR_STATE, engineLevel) == 326);

extern CAR_STATE Cars[CAR_COUNT];
// The built-in cosmetics record the player's car takes.
extern int32_t PlayerCarType;
