// Percent of impact damage the mission sets.
#include "vehicles/collisions.h"

int32_t DamageScale = 100;
