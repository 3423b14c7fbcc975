// What the engine's car drawing reads of the cars besides their records.
#pragma once

#include <cstdint>

#include "platform/maths.h"
#include "vehicles/cameras.h"
#include "vehicles/cars.h"

// A car's rotation as its drawing passes it to the body, in a slot of 64 bytes.
struct CAR_MATRIX {
    MATRIX matrix;
    uint8_t pad[28];
};
static_assert(sizeof(CAR_MATRIX) == 64);

constexpr int CAR_SHINE_ROWS = 12;  // 0 player, 1 cop, 2 bad guy, 3..11 civilian cars 1..9
constexpr int CAR_POLYGON_LIMIT = 368;

extern CAR_MATRIX CarMatrix[CAR_COUNT];
// 1 (or 2) marks a polygon of the body model that gets the shine pass.
extern uint8_t CarShinePolygons[CAR_SHINE_ROWS][CAR_POLYGON_LIMIT];
