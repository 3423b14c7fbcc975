// Street lamps: the lamp grid of lump 19, the record of one lamp light (shared by the level's
// lamps and the script lamps), the special objects of each city and palette cycling.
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
static_assert(offsetof(LAMP_LIGHT, type) == 0);
static_assert(offsetof(LAMP_LIGHT, range) == 4);
static_assert(offsetof(LAMP_LIGHT, position) == 8);
static_assert(offsetof(LAMP_LIGHT, unused20) == 20);
static_assert(offsetof(LAMP_LIGHT, colour) == 24);
static_assert(offsetof(LAMP_LIGHT, unused36) == 36);

enum : int32_t { LAMP_STEADY = 0, LAMP_FLICKERING = 1, LAMP_BLINKING = 2 };

// One map cell of the lamp grid; lamps is null when count is 0.
struct LAMP_CELL {
    int32_t count;
    LAMP_LIGHT* lamps;
};

// The head of lump 19: magic "GLMP", a word not used, the grid size in map cells, the list count.
inline constexpr int32_t LAMP_LUMP_HEAD_SIZE = 20;

extern LAMP_CELL* LampGrid;  // LampGridWidth x LampGridHeight cells, null without a grid
extern int32_t LampGridWidth, LampGridHeight;
extern int32_t LampFlicker;  // 0..15, the blinking lamps are lit in 8..15

void FreeLampGrid();
// The level file's lump 19; see world/level.h. 1 when a grid was read, 0 otherwise.
int LoadLamps(FILE* file, int32_t size);
int LoadLampGrid(FILE* file, int32_t size);
