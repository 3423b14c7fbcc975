// The lamp grid of a level. Not read yet: the lamp lump is read past.
#include "world/lamps.h"

#include "world/level.h"

LAMP_CELL* LampGrid;
int32_t LampGridWidth, LampGridHeight;
int32_t LampFlicker;

void FreeLampGrid() {}
int LoadLampGrid(FILE* file, int32_t size) { return ConsumeLump(file, size); }
int LoadLamps(FILE* file, int32_t size) { return LoadLampGrid(file, size); }
