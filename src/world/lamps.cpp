// The lamp grid of a level. Not built yet: the lamp lump is read past.
#include "world/lamps.h"

#include "world/level.h"

void FreeLampGrid() {}
int LoadLamps(FILE* file, int32_t size) { return ConsumeLump(file, size); }
