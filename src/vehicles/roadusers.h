// The road users at level start, in every tick and in every frame: the cars and their models,
// skids and shadows, the traffic, the police, the pedestrians, the helicopter and the bomb box.
#pragma once

#include <cstdint>

#include "vehicles/car_draw.h"
#include "vehicles/car_models.h"
#include "vehicles/cars.h"
#include "vehicles/chopper.h"
#include "vehicles/dynamics.h"
#include "vehicles/ground.h"
#include "vehicles/skids.h"
#include "world/smashables.h"

constexpr int OFFENCE_KINDS = 11;

struct OFFENCE_TABLE {
    int32_t timers[OFFENCE_KINDS][2];     // running timer, its reset value
    int32_t penalties[OFFENCE_KINDS][2];  // when not wanted, when wanted
};
static_assert(sizeof(OFFENCE_TABLE) == 176);

extern OFFENCE_TABLE Offences;
extern int32_t PlayerCarIndex;
extern int32_t EndOrbitTicks;
extern int32_t PedestrianCounter;

// ---- Level start and end ----
void BuildSpawnRing();
void InitCops();
int InitMotionCapture();
void InitPedestrians();
void InitTraffic();
void FreeMotionCapture();

// ---- Every tick ----
void UpdateChairs();
void UpdatePedestrians();
void ScatterPedestriansNearCops();
void UpdateTraffic();
void CollideCarsWithObjects();
void UpdateCops();
void CheckPlayerOffences(OFFENCE_TABLE* offences);

// ---- Every frame ----
void DrawPedestrians();

// ---- What the cars ask of the effects, the pedestrians, the interview and the traffic ----
struct BODY_STATE;
// A ghost lap is stored, and it is running.
extern int32_t GhostActive, GhostRunning;
// The replay being watched was recorded with analogue steering.
extern int32_t ReplayAnalogInput;

void SpawnSparks(const int32_t position[3], const int32_t velocity[3], int32_t count, int32_t kind);
void SpawnDebris(const int32_t position[3], const int32_t velocity[3], int32_t count, int32_t shape, int32_t model);
void SpawnSmoke(const float position[3], int32_t size, int32_t secondSize, int32_t type, int32_t level,
                const float velocity[3], int32_t small);
void SpawnSplash(int32_t car, int32_t waterLevel);
void GetWindDrift(float out[3], int32_t advance);
void ScatterPedestrians(int32_t car);
void UpdateInterview(uint32_t pad);

// The traffic slot of a car: in use (its control state is not free), hit, its cop slot.
int IsTrafficSlotActive(int32_t car);
int IsTrafficSlotHit(int32_t car);
int GetCopSlot(int32_t car);
// The palette of a traffic slot's livery; the civilian palette for a slot out of range.
int32_t GetTrafficSlotLivery(int32_t slot);
void ClearTrafficSlotCounter(int32_t car);
void DisableCopOfCar(int32_t car);
// The contact of car a with the earlier queued car b inside one stage of the full step: adds to
// both cars' rates.
void RespondCarContact(CAR_STATE* a, const BODY_STATE* aState, BODY_STATE* aRate, CAR_STATE* b,
                       const BODY_STATE* bState, BODY_STATE* bRate, int32_t bQueuePosition);

// What the collisions ask of the smash scoring, the offences, the litter, the events and the
// traffic.
struct CELL_OBJECT;
struct MODEL;
extern int32_t SmashScoringOn;
void AddSmashScore(int32_t score);
// Traffic's answer to a contact between two cars.
void OnCarCollision(int32_t first, int32_t second, int32_t impact);
void CollideTrafficWithObjects();
void ReportOffence(OFFENCE_TABLE* offences, int32_t offence, int32_t penalty);
void SpawnLitter(const int32_t position[3], int32_t count, int32_t kind);
void SpawnBirds(const int32_t position[3], int32_t count);
// The index-th model of the running events (flag 0x200 clear) as a map object; 0 past the last.
int GetRunningEventModel(int32_t index, CELL_OBJECT* object, const MODEL** model);
