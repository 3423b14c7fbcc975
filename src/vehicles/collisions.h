// Car collisions: the scale the mission gives to impact damage.
#pragma once

#include <cstdint>

// Percent of the car-object impact damage the player and the lead car take.
extern int32_t DamageScale;
