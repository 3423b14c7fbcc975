// What the traffic files share among themselves.
#pragma once

#include <cstdint>

#include "vehicles/cars.h"
#include "vehicles/traffic.h"
#include "world/roadbits.h"

// Cell coordinates of a slot: trunc((x + 750) / 1500), trunc((z - 750) / 1500), in floats.
int32_t CellOfX(int32_t x);
int32_t CellOfZ(int32_t z);
// trunc(|a - b| / 1500), in floats.
int32_t CellSpan(int32_t a, int32_t b);
void RefreshSlotCell(int32_t slot);
// A chase is played back or recorded: the lead car is the pool's centre.
bool IsChaseMode();
const CAR_STATE& GetReferenceCar();
// MaxTrafficCars kept within the pool.
int32_t GetUsedSlotCount();
// The junction distance, behind distance, junction ahead and entry code from RoadQuery.
void TakeRoadQuery(TRAFFIC_SLOT* s);
// A cop record for the slot's car (police livery, lights at rate 1): 1, or 0 when none is free.
int GiveCopSlot(int32_t slot);
void ResetRoadblockState();

inline bool IsRoadNumber(int32_t road) { return road >= 0 && road < RoadCount && !(road & 0xc000); }
inline bool IsSlotInUse(int32_t slot) { return TrafficSlots[slot].control != CONTROL_FREE; }
// Directions: straight on, to the right, to the left, back.
inline int32_t RightOf(int32_t direction) { return (direction + 1) & 3; }
inline int32_t LeftOf(int32_t direction) { return (direction - 1) & 3; }
inline int32_t Opposite(int32_t direction) { return (direction + 2) & 3; }
