// Litter, leaves and birds are not built yet: nothing is spawned, moved or drawn, so their
// pool stays empty. Debris pieces move (effects_pools.cpp) but are not drawn yet.
#include "world/litter.h"

#include <cstdint>

#include "world/effects.h"

void ClearLitterSources() {}
void ClearBirds() {}
void UpdateLitter() {}
void UpdateBirds() {}
void DrawLitter() {}
void DrawBirds() {}
void DrawDebris() {}

void SpawnAmbientLitter() {}
void SpawnLitter(const int32_t*, int32_t, int32_t) {}
void SpawnBirds(const int32_t*, int32_t) {}
void KickLeaves(const int32_t*) {}
