// Street lamps: the record of one lamp light, shared by the level's lamps and the script lamps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

struct LAMP_LIGHT {
    int32_t type;  // 0 steady, 1 flickering, 2 blinking
    float range;
    float position[3];
    int32_t unused20;
    int32_t colour[3];
    int32_t unused36;
};
static_assert(sizeof(LAMP_LIGHT) == 40);
static_assert(offsetof(LAMP_LIGHT, range) == 4);
static_assert(offsetof(LAMP_LIGHT, position) == 8);
static_assert(offsetof(LAMP_LIGHT, colour) == 24);

void FreeLampGrid();
// The level file's lump 19; see world/level.h.
int LoadLamps(FILE* file, int32_t size);
