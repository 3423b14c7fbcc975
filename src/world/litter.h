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
// Up to 7 leaves on the ground 10000 units ahead of a car, the heading turned 100 angle units
// one way on even ticks and the other on odd ones, when that spot is off the road on a cell
// whose surface model is a leaf source, while fewer than 80 pieces are in use.
void SpawnLitterAhead(int32_t car);
void UpdateLitter();
void UpdateBirds();
void DrawLitter();
void DrawBirds();
void DrawDebris();
