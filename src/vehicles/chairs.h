// Chairs that pedestrians sit on.
#pragma once

#include <cstdint>
#include <cstdio>

constexpr int CHAIR_SLOT_COUNT = 100;

struct CHAIR_SLOT {
    int32_t id;
};

extern CHAIR_SLOT ChairSlots[CHAIR_SLOT_COUNT];
extern void** ChairGrid;
extern int32_t ChairGridWidth, ChairGridHeight;
extern int32_t ChairCount;

void InitChairSlots();
void FreeChairs();
// The level file's lump 20; see world/level.h. The chairs are read past until pedestrians sit.
int LoadChairs(FILE* file, int32_t size);
