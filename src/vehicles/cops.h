// Police pursuit: the eight cop slots, sighting and the pursuit state, how many cops are wanted,
// and the driving of a chasing cop car along its route.
#pragma once

#include <cstdint>

#include "vehicles/cars.h"
#include "vehicles/traffic.h"

constexpr int COP_SLOT_COUNT = 8;
constexpr int COP_ROUTE_NODES = 96;
constexpr int COP_HISTORY_POINTS = 4;
constexpr int32_t LOST_SIGHT_LIMIT = 512;
constexpr int32_t COP_REPLAN_TICKS = 8;

// One waypoint of a route; x and z are window cells while a route is built, world units after.
struct COP_ROUTE_NODE {
    COP_ROUTE_NODE* next;
    COP_ROUTE_NODE* previous;
    int32_t x, z;
    int32_t cellIndex;   // in the window of the plan that made it
    int16_t screenX, screenY;
    int16_t cost;        // 0 for a corner node
    uint8_t kept;        // carried over from the previous route
    int16_t heading;     // of the leg to the next node; -1 on the last
    uint8_t direction;   // code 0..7 of the leg to the next node; 0xff on the last
    uint8_t corner;      // inserted to round a corner
};

struct COP_POINT {
    int32_t x, y, z, w;
};

struct COP_STATE {
    int32_t index;
    int32_t routeOriginColumn, routeOriginRow;
    int32_t heading;
    int32_t routePosition;
    int32_t routeMark;
    int32_t routeNodeCount;
    int32_t steeringDemand;
    int32_t speedDemand;
    int32_t speed;
    int32_t routeAge;
    int32_t stuckTicks;
    int32_t reverseCounter;
    int32_t reverseTicks;
    int32_t totalDamage;
    int32_t idleTicks;
    int32_t targetX, targetZ;
    int32_t targetColumn, targetRow;
    int32_t tippedTicks;
    int32_t halfPower;
    COP_ROUTE_NODE nodes[COP_ROUTE_NODES];
    COP_ROUTE_NODE* currentNode;
    int32_t x, z;
    COP_POINT history[COP_HISTORY_POINTS];  // newest first
    int32_t inUse;
    int32_t routeValid;
    int32_t alignPending;
    int32_t wrecked;
    int32_t intercepting;
    int32_t closePursuit;
    CAR_STATE* car;
    float lightRate;
};

// What the police read and switch of the traffic slots (slot = car index - 1). The traffic
// controller binds them; the defaults answer that no traffic slot is in use.
struct COP_TRAFFIC_LINK {
    // The control state, 0 for a free slot.
    int (*GetControlState)(int slot);
    void (*SetControlState)(int slot, int state);
    // 1..8, 0 for a car that holds no cop slot.
    int (*GetCopSlotNumber)(int slot);
    void (*ClearHitMark)(int slot);
    // 1 when the road the player has just entered is held by a red light.
    int (*PlayerRanRedLight)(int road);
    int (*RequestRoadblock)(int direction);
    void (*TickRoadblockCooldown)();
};
extern COP_TRAFFIC_LINK CopTraffic;
extern const COP_TRAFFIC_LINK DefaultCopTraffic;

extern COP_STATE CopSlots[COP_SLOT_COUNT];
extern int32_t ActiveCopCount;
extern int32_t MaxCops;
extern int32_t SuggestedCopCount;
extern int32_t CopRespawnTimer;
// The next traffic car spawned becomes a cop.
extern int32_t CopRequest;
extern int32_t CopsEnabled;
// 0 no pursuit, 1 seen for the first time this tick, 2 pursuit running, -1 lost this tick.
extern int32_t PursuitState;
extern int32_t LostSightTicks;
extern int32_t CopsSeePlayer;
extern COP_POINT CopAimPoint;
extern int32_t CopTargetPosition[2];
extern int32_t CopTargetKnown;
// A junction cops may be sent to, to cut the player off; -1 for none.
extern int32_t InterceptJunction;
extern int32_t RouteStraight;
extern int32_t ShowCopRoutes;
// The mission script's tuning.
extern int32_t CopsSpeedScale, CopsPowerScale, CopsAutoPowerScale, CopsAutoSpeedScale;
extern int32_t CopsBatterPlayer, CopsImmortal, PuppyDogCop, CopWipeoutDamage;
extern int32_t RoadblockRespawn, RoadblockTrigger;
// The player's visibility set and its centre cell, rebuilt by every sighting.
extern uint8_t PlayerPVS[];
extern int32_t PlayerPVSCellX, PlayerPVSCellZ;

void InitCops();
void UpdateCops();
void UpdateCopSighting();
// The traffic controller's routines for a car with a cop slot.
void ControlCopCar(int slot);
void UpdatePatrolCop(int slot);
// index + 1 of a cleared slot, -1 when all eight are in use.
int AllocCopSlot();
// The cop of a traffic slot, null when it holds none.
COP_STATE* GetCopOfSlot(int slot);

int GetCarCompassDirection(const CAR_STATE* car);
// From (x - dvx / 256, z - dvz / 256) to the player's car.
int32_t ApproxDistance(int32_t x, int32_t z, int32_t dvx, int32_t dvz);
inline int32_t OctagonalDistance(int32_t dx, int32_t dz) {
    const int64_t a = dx < 0 ? -int64_t(dx) : dx, b = dz < 0 ? -int64_t(dz) : dz;
    const int64_t d = a > b ? a + b / 2 : b + a / 2;
    return int32_t(d > INT32_MAX ? INT32_MAX : d);
}

// The traffic code's hold on the records (index 0..7 = cop-slot number - 1).
// Cleared, its index, in use 1, route valid 0, align pending 1, damage 0, half power 0, the car
// and the lights' rate.
void BindCopRecord(int32_t index, CAR_STATE* car, float lightRate);
// A traffic car turned cop: half power 1, align pending 0.
void SetCopHalfPower(int32_t index);
// The car of the record was freed: in use 0.
void ReleaseCopRecord(int32_t index);
float GetCopLightRate(int32_t index);
// In use, in close pursuit and not wrecked: pedestrians scatter from it.
int IsCopScattering(int32_t index);

// The traffic of a mission script's SPAWNCOPS; placed by the traffic controller.
void CreateScriptCop(int32_t heading, int32_t x, int32_t z);

