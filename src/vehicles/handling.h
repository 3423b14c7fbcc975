// Handling factors a mission gives the player's car (4096 = unchanged).
#pragma once

#include <cstdint>

extern int32_t DodgySpeedFactor;
extern int32_t DodgyBrakeFactor;
