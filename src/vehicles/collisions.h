// Car collisions: car against car inside the integrator's stages, car against the street's
// objects once per tick, and the damage zones both kinds of impact wear down.
#pragma once

#include <cstdint>

#include "platform/gamestart.h"
#include "vehicles/cars.h"

struct MODEL;
struct CELL_OBJECT;

// Percent of the damage the player and the lead car take from other cars; the mission sets it.
extern int32_t DamageScale;
// The model number of the object under test (the map keeps the model itself in
// LastHitObjectModel).
extern uint16_t LastHitObjectModelNumber;
// Damage dealt to other cars while smash scoring runs.
extern int32_t AccumulatedDamage;
// Spark heights above a lamp's base, by city.
extern const int32_t LampSparkHeights[CITY_COUNT];

// Damage zones of CAR_STATE.
enum DAMAGE_ZONE { ZONE_FRONT_LEFT, ZONE_FRONT_RIGHT, ZONE_MIDDLE_RIGHT, ZONE_REAR_RIGHT, ZONE_REAR_LEFT, ZONE_MIDDLE_LEFT };
constexpr int32_t ZONE_FULL = 4095;

// ---- Car against car ----
// A car's oriented box: centre, then its x, forward and up axes each scaled by the half size.
struct CAR_COLLISION_BOX {
    int32_t centre[3];
    int32_t axis[3][3];      // unit axes, 4.12
    int32_t scaled[3][3];    // axes times the half sizes
    int32_t half[3];
};
struct BOX_TEST_RESULT {
    int32_t depth;
    int32_t point[3];
    int32_t normal[3];
    int32_t top;
};
void TestBoxAxis(const CAR_COLLISION_BOX* p, const CAR_COLLISION_BOX* q, int axis, BOX_TEST_RESULT* result, int sign);
int OverlapBoxes(const CAR_COLLISION_BOX* a, const CAR_COLLISION_BOX* b, BOX_TEST_RESULT* result);
int CollideCars(const CAR_STATE* a, const CAR_STATE* b, int32_t* depth, int32_t point[3], int32_t normal[3], int32_t lift[3]);

// ---- Damage ----
// Zone of an impact given along the car's x and forward axes.
int FindDamageZone(const CAR_STATE* car, int32_t fx, int32_t fz);
void CombineDamageZone(CAR_STATE* car, int zone, int32_t amount);
int DamageCarFromCar(CAR_STATE* car, const int32_t impact[3], int32_t strength);

// ---- Rectangles in the ground plane ----
struct GROUND_RECT {
    int32_t centre[2];   // x, z
    int32_t angle;       // 12 bits
    int32_t half[2];     // along (sin a, cos a), along (cos a, -sin a)
    int32_t velocity[2];
    int32_t turn;
    // Filled by RectsOverlap for RectContact: per axis the projected distance and the reach.
    int32_t m[2];
    int32_t o[2];
};
int RectsOverlap(GROUND_RECT* car, GROUND_RECT* object);
// depth and normal (x, 0, z) out; point (x, z) out.
void RectContact(const GROUND_RECT* car, const GROUND_RECT* object, int32_t point[2], int32_t normal[3], int32_t* depth);
int32_t RectTimeOfImpact(GROUND_RECT* car, GROUND_RECT* object);
void DamageCarFromObject(CAR_STATE* car, const GROUND_RECT* rect, const int32_t contact[3], int32_t strength);

// ---- Car against the street's objects ----
// One box of the per-tick list; A == 0 marks one merged away.
struct OBJECT_BOX {
    int32_t x, y, z;
    int32_t a, b;
    int32_t angle;
    int32_t h;
    const MODEL* model;   // the object's model
    int32_t modelNumber;  // in ModelTable, -1 for event models and the helicopter
};
constexpr int COLLISION_BOX_LIMIT = 60;
extern OBJECT_BOX CollisionBoxes[COLLISION_BOX_LIMIT];
extern const CELL_OBJECT* BoxObjects[COLLISION_BOX_LIMIT];
extern int32_t BoxCount;

void CollideCarsWithObjects();
void CollideCarWithObjects(int carIndex);
void CollectEventModelBoxes(const float point[3], CAR_STATE* car, int carIndex);
void CollectChopperBoxes(const float point[3], CAR_STATE* car, int carIndex);
// The first object link of the map cell under a point, or -1 off the map or outside the
// resident regions.
int32_t FindCellLinks(const float p[3]);
void CollideModelBoxes(const CELL_OBJECT* object, const float point[3], CAR_STATE* car, int carIndex, const MODEL* model, int modelNumber,
                       int queue);
int MergeCollisionBoxes(int j, int i, int carIndex);
int CollideCarWithObject(CAR_STATE* car, const OBJECT_BOX* box, const CELL_OBJECT* object);
