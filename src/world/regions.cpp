#include "world/regions.h"

MAP_POSITION FocusMapPosition;
int32_t MapRegionCount;
uint8_t TexturePageLists[MAP_REGION_LIMIT][REGION_PAGE_LIST_BYTES];
