// The model switches belong to the map's objects, which are not loaded yet.
#include "world/smashables.h"

int32_t ModelBonusTable[MODEL_TABLE_SIZE];

uint8_t ModelEnabled[MODEL_TABLE_SIZE] = {};

// Until the street objects load with the map, every model is enabled once at start-up.
static const bool ModelsStartEnabled = [] {
    for (uint8_t& enabled : ModelEnabled) enabled = 1;
    return true;
}();

int SetModelEnabled(int model, int enabled) {
    if (model < 0 || model >= MODEL_TABLE_SIZE) return 0;
    const int previous = ModelEnabled[model];
    ModelEnabled[model] = enabled ? 1 : 0;
    return previous;
}
