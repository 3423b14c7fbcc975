// The road grid. Its lumps are read past and kept nowhere yet.
#include "world/roadbits.h"

#include "world/level.h"

void* JunctionLinkBlock;
void* CellInfoData;
void* RoadIdData;

void AllocRoadTiles() {}
void FreeRoadTiles() {}

int LoadRoadIds(FILE* file, int32_t size) { return ConsumeLump(file, size); }
int LoadRoads(FILE* file, int32_t size) { return ConsumeLump(file, size); }
int LoadJunctions(FILE* file, int32_t size) { return ConsumeLump(file, size); }
int LoadGroundPatches(FILE* file, int32_t size) { return ConsumeLump(file, size); }
int LoadCellInfo(FILE* file, int32_t size) { return ConsumeLump(file, size); }
int LoadRoadBounds(FILE* file, int32_t size) { return ConsumeLump(file, size); }
int LoadJunctionPositions(FILE* file, int32_t size) { return ConsumeLump(file, size); }
