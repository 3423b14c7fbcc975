// Street objects that can be knocked over: the table of smashable models with their sounds,
// the objects in flight, the ring of lamp posts hit again and again, the bonus a mission gives
// for each model and the switch that hides a model's objects.
#pragma once

#include <cstdint>

#include "world/models.h"

struct CELL_OBJECT;
struct MODEL;

struct SMASH_OBJECT {
    MODEL* model;  // resolved by name at level start, null when the level lacks it
    const char* name;
    int32_t sample;
    int32_t volume;
    int32_t pitch;
};
inline constexpr int SMASH_OBJECT_COUNT = 47;
// The rows, then one without a name.
extern SMASH_OBJECT SmashObjects[SMASH_OBJECT_COUNT + 1];

inline constexpr int FLYING_OBJECT_COUNT = 6;
struct FLYING_OBJECT {
    int32_t age;       // ticks in flight
    int32_t spin;      // 12-bit angle units per tick
    int32_t spinSign;  // +1 or -1
    int32_t x;         // world x while it flies; the map object itself stands far away
    int16_t vx, vy, vz;  // units per two ticks, y growing downward
    CELL_OBJECT* object;  // null for a free slot
};
extern FLYING_OBJECT FlyingObjects[FLYING_OBJECT_COUNT];
extern int32_t FlyingNext;
extern int32_t SmashCount;

inline constexpr int REPEAT_HIT_COUNT = 4;
struct REPEAT_HIT {
    uint8_t hits;
    const CELL_OBJECT* object;
};
extern REPEAT_HIT RepeatHits[REPEAT_HIT_COUNT];
extern int32_t RepeatNext;

// Where a knocked object is put so that neither the drawing nor the collisions find it.
inline constexpr float KNOCKED_AWAY_X = -20000000.0f;
inline constexpr int32_t FLYING_RISE_LIMIT = -150;

// Seconds added to the mission timer when an object of that model is knocked.
extern int32_t ModelBonusTable[MODEL_TABLE_SIZE];
// 1 for a model whose objects are drawn and collide; every model starts enabled.
extern uint8_t ModelEnabled[MODEL_TABLE_SIZE];

void ResolveSmashObjects();
void ResetFlyingObjects();
// 1 when the object was flying already (its slot only ages), else 0.
int KnockObject(CELL_OBJECT* object, const int32_t impact[3]);
void UpdateFlyingObjects();
// Pass 0 after the map, pass 1 (the late models, flag 0x08) after the sky.
void DrawFlyingObjects(int late);
// 1 exactly on the fourth hit of an object since it entered the ring.
int RepeatHitCheck(const CELL_OBJECT* object);
// The object's hit count in the ring, 0 when it is not in it.
int32_t GetRepeatHits(const CELL_OBJECT* object);
// Returns the previous flag.
int SetModelEnabled(int model, int enabled);
void EnableAllModels();
int IsModelEnabled(int32_t model);
// The sound of a hit on that model number: its row, or the first row when it has none.
void GetSmashObjectSound(int32_t model, int32_t* sample, int32_t* volume, int32_t* pitch);
// How many ticks the object's slot has flown, or -1 when it is not flying.
int32_t GetFlyingAge(const CELL_OBJECT* object);
