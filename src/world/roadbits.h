// The road grid: road ids and cell info per road cell, roads, junctions, ground patches.
#pragma once

#include <cstdint>
#include <cstdio>

void AllocRoadTiles();
void FreeRoadTiles();

// Lump readers (the level file's lumps 7 to 11, 16 and 17); see world/level.h.
int LoadRoadIds(FILE* file, int32_t size);
int LoadRoads(FILE* file, int32_t size);
int LoadJunctions(FILE* file, int32_t size);
int LoadGroundPatches(FILE* file, int32_t size);
int LoadCellInfo(FILE* file, int32_t size);
int LoadRoadBounds(FILE* file, int32_t size);
int LoadJunctionPositions(FILE* file, int32_t size);

// The level's blocks that the game end releases.
extern void* JunctionLinkBlock;
extern void* CellInfoData;
extern void* RoadIdData;
