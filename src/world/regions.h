// What the texture-page cache reads of the map: the region the streaming focus stands in and
// the texture pages each region names.
#pragma once

#include <cstdint>

constexpr int MAP_REGION_LIMIT = 1024;
constexpr int REGION_PAGE_LIST_BYTES = 70;
constexpr uint8_t REGION_PAGE_LIST_END = 255;

struct MAP_POSITION {
    int32_t region;  // index of the map region, and of its page list
};

extern MAP_POSITION FocusMapPosition;
// Regions of the current level; a page-list index at or above it names no list.
extern int32_t MapRegionCount;
// One list of page numbers per region, ending at the first 255.
extern uint8_t TexturePageLists[MAP_REGION_LIMIT][REGION_PAGE_LIST_BYTES];
