// Street objects that can be knocked over: the bonus a mission gives for each model and the
// switch that hides a model's objects.
#pragma once

#include <cstdint>

#include "world/models.h"

// Seconds added to the mission timer when an object of that model is knocked.
extern int32_t ModelBonusTable[MODEL_TABLE_SIZE];

// 1 for a model whose objects are drawn; every model starts enabled.
extern uint8_t ModelEnabled[MODEL_TABLE_SIZE];

// Returns the previous flag.
int SetModelEnabled(int model, int enabled);
