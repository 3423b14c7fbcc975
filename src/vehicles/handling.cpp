// The handling factors the mission sets.
#include "vehicles/handling.h"

int32_t DodgySpeedFactor = 4096;
int32_t DodgyBrakeFactor = 4096;
