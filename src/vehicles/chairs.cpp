// Chair slots and the chair grid of a level.
#include "vehicles/chairs.h"

#include "platform/general.h"
#include "world/level.h"

CHAIR_SLOT ChairSlots[CHAIR_SLOT_COUNT];
void** ChairGrid;
int32_t ChairGridWidth, ChairGridHeight;
int32_t ChairCount;

void InitChairSlots() {
    for (int i = 0; i < CHAIR_SLOT_COUNT; i++) ChairSlots[i].id = i;
    ChairGrid = nullptr;
    ChairGridWidth = ChairGridHeight = 0;
    ChairCount = 0;
}

// Safe when no level was ever loaded: there is no grid then.
void FreeChairs() {
    if (ChairGrid) {
        for (int32_t i = 0; i < ChairGridWidth * ChairGridHeight; i++) FreeMemory(ChairGrid[i]);
        FreeMemory(ChairGrid);
    }
    ChairGrid = nullptr;
    ChairGridWidth = ChairGridHeight = 0;
    ChairCount = 0;
}

int LoadChairs(FILE* file, int32_t size) { return ConsumeLump(file, size); }
