// No map regions are streamed yet, so there is nothing to reload.
#include "world/map_reset.h"

void ResetMapRegions() {}
