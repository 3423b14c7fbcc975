// Inert stand-ins for the effects' light and smoke producers (see lamps_effects.h); the
// effects module replaces this file.
#include "world/lamps_effects.h"

void DrawLampFlare(const CELL_OBJECT*, const float*, int16_t) {}
void DrawLightGlow(const CELL_OBJECT*, const float*, int32_t, int32_t, int32_t) {}
void DrawStreetLamp(const CELL_OBJECT*, const float*, int32_t, int32_t) {}
void SpawnSmokeColumn(const float*, const float*, int32_t, int32_t, int32_t, int32_t, int32_t, float, int32_t) {}
