#include "world/regions.h"

#include "world/level.h"

void* VisibilityBlock;

MAP_POSITION FocusMapPosition;
int32_t MapRegionCount;
uint8_t TexturePageLists[MAP_REGION_LIMIT][REGION_PAGE_LIST_BYTES];

// The map regions are not streamed yet: their lumps are read past.
void AllocRegionData() {}
void InitMapRegions() {}
void FreeMapRegions() {}
void FreeRegionData() {}

int LoadMapCells(FILE* file, int32_t size) { return ConsumeLump(file, size); }
int LoadVisibility(FILE* file, int32_t size) { return ConsumeLump(file, size); }
