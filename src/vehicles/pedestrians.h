// The pedestrians: walkers that pace the pavement cells around the player and sitters on the
// level's chairs, in a pool of 64 records, drawn as jointed figures from the motion capture.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/maths.h"

constexpr int PEDESTRIAN_COUNT = 64;
constexpr int16_t PED_WALKER = 1, PED_SITTER = 3;
constexpr int32_t PED_WALKING = 1, PED_DIVING = 3, PED_SITTING = 4;

constexpr uint32_t PED_HEADING_BACK = 0x08;
constexpr uint32_t PED_IN_USE = 0x10;
constexpr uint32_t PED_BLENDING = 0x80;
constexpr uint32_t PED_KERB_SIDE = 0x100;
constexpr uint32_t PED_TURN_LEFT = 0x1000;
constexpr uint32_t PED_TURN_RIGHT = 0x2000;

// The neighbour a walker heads for.
constexpr int32_t PED_TOWARD_MINUS_X = 1, PED_TOWARD_PLUS_X = 2, PED_TOWARD_MINUS_Z = 4, PED_TOWARD_PLUS_Z = 8;

constexpr uint16_t PED_PAVEMENT = 0x8000;  // road values from here up are not road
constexpr int32_t PED_FAR_DISTANCE = 40500;
constexpr float PED_HEIGHT_ABOVE_GROUND = 224.0f;

struct PEDESTRIAN {
    int16_t kind;       // PED_WALKER or PED_SITTER
    int16_t index;      // the record's own slot
    int16_t nextState;  // where a pending change leads
    int32_t textureSet;  // 0..4
    uint32_t flags;
    int32_t targetYaw, turnRemaining;
    int32_t state;  // 0 in a free record
    int32_t frameCount, frameStep, frame;
    int32_t direction;
    int32_t blendTicks;  // 0..5
    int32_t modelBase;
    int32_t headYaw;
    int16_t angles[3];  // pitch, yaw, roll
    float heading[3];   // target - position when the target was set
    float position[4], target[4], lastPavement[4];  // y negative upward
};
static_assert(offsetof(PEDESTRIAN, textureSet) == 8 && offsetof(PEDESTRIAN, angles) == 56);
static_assert(offsetof(PEDESTRIAN, position) == 76 && sizeof(PEDESTRIAN) == 124);

extern PEDESTRIAN Pedestrians[PEDESTRIAN_COUNT];
extern int32_t LivePedestrianCount;
extern int32_t PedestrianStack[PEDESTRIAN_COUNT];
extern int32_t PedestrianSpacing;  // squared world units
extern int32_t SitterLimit, LiveSitterCount;
// The road values at the pedestrian being handled and 1500 toward -z, +z, +x and -x.
extern uint16_t PedRoadProbe[5];

// Four half-planes: a point is inside when normal . point <= limit for every one.
struct DANGER_ZONE {
    float normal[4][2];
    float limit[4];
};
extern DANGER_ZONE PlayerDangerZone;
extern int32_t DangerDepth;

void InitPedestrians();
void UpdatePedestrians();
void SpawnPedestrians();
void DrawPedestrians();
int32_t AllocPedestrian();
void FreePedestrian(PEDESTRIAN* pedestrian);
void ScatterPedestrians(int32_t car);

// The steps of a pedestrian's life, shared by the files of this module and the tests.
void ProbePedestrianRoads(const PEDESTRIAN* pedestrian);
// Both free the pedestrian when no pavement neighbour is open.
void StartWalking(PEDESTRIAN* pedestrian);
void StartIdle(PEDESTRIAN* pedestrian);
void PlaceInLane(PEDESTRIAN* pedestrian);
void PlaceTargetInLane(PEDESTRIAN* pedestrian);
void FaceTarget(PEDESTRIAN* pedestrian);
void SetPedestrianState(PEDESTRIAN* pedestrian, int32_t state);
void ChooseNextTarget(PEDESTRIAN* pedestrian);
void TurnTowardTarget(PEDESTRIAN* pedestrian);
void HeadTurn(PEDESTRIAN* pedestrian);
int PassesTargetSoon(const PEDESTRIAN* pedestrian, int32_t steps);
void WalkStep(PEDESTRIAN* pedestrian);
void DiveStep(PEDESTRIAN* pedestrian);
void AdvanceAnimation(PEDESTRIAN* pedestrian);
void BuildDangerZone(int32_t car, DANGER_ZONE* zone, int32_t depth);
int IsInDangerZone(const DANGER_ZONE* zone, float x, float z);
void PedestrianDangerCheck(PEDESTRIAN* pedestrian);
void MakePedestrianFlee(PEDESTRIAN* pedestrian, int32_t car);
// The direction bit of the neighbour toward an angle made as FaceTarget makes the yaw.
int32_t DirectionOfYaw(int32_t yaw);
// max + min / 2 of |dx|, |dz|.
int32_t OctagonalDistance(float dx, float dz);
