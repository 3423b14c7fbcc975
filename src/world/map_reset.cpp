/*
 * Empties the region slots first, then loads the neighbour regions afresh.
 */
#include "world/map_reset.h"

#include "world/regions.h"

void ResetMapRegions() {
    EmptyRegionSlots();
    LoadNeighbourRegions();
}
