// Litter, leaves and birds stirred up by the traffic, and the drawing of litter, birds and
// debris.
#pragma once

#include <cstdint>

constexpr int BIRD_LIMIT = 7;

struct BIRD {
    float position[3];
    float velocity[3];
    int16_t life;  // steps left
    int16_t flap;  // wing counter 10..0
};
static_assert(sizeof(BIRD) == 28);

extern BIRD Birds[BIRD_LIMIT];
extern int32_t BirdCount;

// Empties the litter sources the map drawing records (world/mapdraw.h).
void ClearLitterSources();
void ClearBirds();
void UpdateLitter();
void UpdateBirds();
void DrawLitter();
void DrawBirds();
void DrawDebris();
