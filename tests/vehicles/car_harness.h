// Cars driven by pads on the flat ground, the way the game tick drives them.
#pragma once

#include <cstdint>

#include "vehicles/cars.h"

// Clears the cars and the car globals and gives every model the player's built-in record 0.
void ResetCarWorld();
// Car `index` settled on the ground at (x, z) with a heading; returns it.
CAR_STATE* PlaceCar(int index, int32_t x, int32_t z, int32_t heading);
// One tick of the player's car: controls, queue, tyres, physics, upright check.
void DriveTick(uint32_t pad);
void DriveTicks(uint32_t pad, int ticks);
