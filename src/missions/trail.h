// The trailblazer trail: cones laid along a recorded route.
#pragma once

#include <cstdint>

struct TRAIL_CONE {
    int32_t index;
    int32_t x, y, z, w;
};
static_assert(sizeof(TRAIL_CONE) == 20);

extern TRAIL_CONE* TrailCones;
extern int32_t NextTrailCone;
extern int32_t RecordedConeCount;

// 1 when the trail was read.
int LoadTrail(const char* path);
void FreeTrail();
