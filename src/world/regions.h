// What the texture-page cache reads of the map: the region the streaming focus stands in and
// the texture pages each region names.
#pragma once

#include <cstdint>
#include <cstdio>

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

void AllocRegionData();
void InitMapRegions();
void FreeMapRegions();
void FreeRegionData();

// Lump readers (the level file's lumps 2 and 14); see world/level.h.
int LoadMapCells(FILE* file, int32_t size);
int LoadVisibility(FILE* file, int32_t size);

// The level's block that the game end releases.
extern void* VisibilityBlock;
