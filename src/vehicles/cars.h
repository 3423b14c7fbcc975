// The car records: one fixed-size record per car of the level, the player's first.
#pragma once

#include <array>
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
static_assert(offsetof(CAR_STATE, wheelsInWater) == 244);
static_assert(offsetof(CAR_STATE, steering) == 252);
static_assert(offsetof(CAR_STATE, handbrake) == 260);
static_assert(offsetof(CAR_STATE, burnout) == 264);
static_assert(offsetof(CAR_STATE, frontSlip) == 276);
static_assert(offsetof(CAR_STATE, rearSlip) == 280);
static_assert(offsetof(CAR_STATE, unused308) == 308);
static_assert(offsetof(CAR_STATE, dentPending) == 319);
static_assert(offsetof(CAR_STATE, steerDirection) == 321);
static_assert(offsetof(CAR_STATE, gearChange) == 323);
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

// Bytes of wheelState per wheel.
constexpr int WHEEL_COMPRESSION = 0;
constexpr int WHEEL_LOCKED = 1;
constexpr int WHEEL_ROUGH = 2;

constexpr int32_t FIXED_ONE = 4096;
constexpr int32_t GRAVITY_FORCE = -10922;  // one tick of gravity, in pendingForce units
constexpr int32_t SPLASH_FRAMES = 15;

// Products of two fixed-point values are formed in 64 bits and held in 32 afterwards.
inline int32_t SaturateInt32(int64_t v) { return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int32_t(v); }
// (p + 2048) >> 12: a 4.12 product rounded half up.
inline int32_t Round12(int64_t p) { return SaturateInt32((p + 2048) >> 12); }

extern CAR_STATE Cars[CAR_COUNT];
// The built-in cosmetics record the player's car takes.
extern int32_t PlayerCarType;

// 4096 x sin(2 pi i / 4096), the first quarter turn repeated behind the full turn so that entry
// a + 1024 is the cosine of any a in 0..4095. Every car's motion rests on these values.
constexpr int FIXED_SINE_ENTRIES = 5120;
extern const std::array<int16_t, FIXED_SINE_ENTRIES> FixedSineTable;
inline int32_t FixedSine(int32_t angle) { return FixedSineTable[angle & 0xfff]; }
inline int32_t FixedCosine(int32_t angle) { return FixedSineTable[(angle & 0xfff) + 1024]; }

// The cars whose dynamics run this tick, in the order they were queued.
extern CAR_STATE* DynamicsQueue[CAR_COUNT];
extern int32_t DynamicsQueueCount;
// By queue position: the mid-step states and the two stages' derivatives of the full step.
constexpr int BODY_BUFFER_COUNT = 3;
extern BODY_STATE BodyStateBuffers[BODY_BUFFER_COUNT][CAR_COUNT];

// x0, y0, z0, x1, y1, z1 in 1/16 world unit.
struct CAR_BOX {
    int32_t x0, y0, z0, x1, y1, z1;
};
extern CAR_BOX CarBoxes[CAR_COUNT];
extern int32_t HeavyImpactCooldown;
// Frames the player's car splashes below the water's base level before it sinks.
extern int32_t SplashCounter;

// Traffic slot numbers of cars whose dents are to be recomputed (-1 the player's car). Every car
// but the lead car can be queued once, so the queue never overflows.
constexpr int DENT_QUEUE_SIZE = CAR_COUNT;
extern int32_t DentQueue[DENT_QUEUE_SIZE];
extern int32_t DentQueueCount;

// ---- Level start ----
void InitCars();
// Clears the record and puts an upright body at rest at the whole-unit position.
CAR_STATE* ResetCarBody(CAR_STATE* car, const int32_t position[3]);
// Orientation from heading; with withPosition also the body position from position.
void SyncCarBody(CAR_STATE* car, int withPosition);
// Puts a car at ride height on the ground and sets its slot's settled flag; the caller follows
// with SyncCarBody(car, 1).
void SettleCarOnGround(CAR_STATE* car, uint8_t* settled);
void ResetCurrentCar();

// ---- The body ----
void QuatToMatrix(const int32_t quat[4], int16_t matrix[9]);
void NormaliseQuat(BODY_STATE* state, CAR_STATE* car);
void ComputeBodyDerivative(const BODY_STATE* state, BODY_STATE* rate, const CAR_STATE* car);

// ---- Every tick ----
CAR_STATE* QueueCarDynamics(CAR_STATE* car, int padDriven);
void RunQueuedDynamics();
void CheckCarOverlaps();
void StepCarPhysics();
void UpdatePlayerDamage();
// Appends a traffic slot (-1 the player) to the dent queue unless it is there already; a slot
// outside -1..64 is refused.
void QueueCarDent(int32_t slot);
// The player's car sinking in the sea: decided in the tick, after the step.
void CheckPlayerSinking();
