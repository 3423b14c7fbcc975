// Tyres and skid marks: the player's screech and spray, the wheel points under the player's car
// and the lead car, and the rings of quads their skidding wheels lay and the frame draws.
#pragma once

#include <cstdint>

#include "platform/maths.h"

struct CAR_STATE;

constexpr int SKID_RING_CAPACITY = 256;
constexpr int SKID_RINGS = 4;

struct SKID_QUAD {
    uint8_t connected;    // continues the ring's previous quad
    int16_t runPosition;  // 0 starts a run, 1 inside one, 2 the newest of a run
    uint8_t rough;
    VECTOR corners[4];    // drawing frame (y down): 0 previous + side, 1 previous, 2 current + side, 3 current
};

struct SKID_RING {
    int32_t count;
    int32_t start;
    int32_t added;
    int32_t last;
    int32_t state;  // 1 while the wheel laid a mark last tick, -1 otherwise
    SKID_QUAD quads[SKID_RING_CAPACITY];
};

// The skid texture's rectangle, right and bottom edges worked out once.
struct SKID_RECT {
    int32_t page;
    float left, top, right, bottom;
};

extern int32_t SkidRingSize;
extern SKID_RING PlayerSkidRings[SKID_RINGS];
extern SKID_RING LeadSkidRings[SKID_RINGS];
// Integers {x, ground height, z} for the player, floats for the lead car; current and previous.
extern int32_t PlayerWheelPoints[SKID_RINGS][3], PlayerPreviousWheelPoints[SKID_RINGS][3];
extern float LeadWheelPoints[SKID_RINGS][3], LeadPreviousWheelPoints[SKID_RINGS][3];
extern uint8_t SkidActive, RearSkidOnly, SkidContinues, LeadSkidContinues;
extern int32_t SkidTextureFound;
extern SKID_RECT SkidTexture;
// The player's tyre screech level of the last tick (0 silent).
extern int32_t TyreScreechLevel;

void ResetSkidStates();
void InitSkids();
void UpdatePlayerTyres(int car);
void UpdateLeadCarTyres(int car);
void GetPlayerWheelPoints();
void GetCarWheelPoints(const CAR_STATE* car, float points[SKID_RINGS][3]);
void ShiftWheelHistory();
void SetWheelHistory(const float points[SKID_RINGS][3]);
void SpawnTyreSmoke();
void AddPlayerSkid(int ring);
void AddLeadCarSkid(int ring, const float point[3]);
void DrawPlayerSkids();
void DrawLeadCarSkids();
