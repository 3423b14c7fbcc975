// The cops' route finder: a 55 x 55 window of road cells around the target turned into step
// costs, the cars in a cop's way marked in it, an A* search from the cop's cell to the centre,
// and the found cells turned into a short, thinned list of world waypoints.
#pragma once

#include <cstdint>

#include "vehicles/cops.h"

constexpr int32_t COP_GRID_SIDE = 55;
constexpr int32_t COP_GRID_HALF = 27;
constexpr int32_t COP_GRID_CELLS = COP_GRID_SIDE * COP_GRID_SIDE;
constexpr int32_t COP_GRID_CENTRE = COP_GRID_HALF * COP_GRID_SIDE + COP_GRID_HALF;
constexpr int32_t COP_OPEN_LIMIT = 512;
constexpr int32_t COP_KEPT_LIMIT = 8;
constexpr int32_t COP_PATH_CARS = 64;
constexpr int32_t COP_COST_BLOCKED = 4096;
// Raw grid bits besides the cell class: the cheap-road bit, a car in the cell and its quarters.
constexpr int32_t COP_RAW_CHEAP = 0x01;
constexpr int32_t COP_RAW_WALLS = 0x1e;
constexpr int32_t COP_RAW_CAR = 0x20;
constexpr int32_t COP_QUARTER_NEAR_LEFT = 0x02, COP_QUARTER_NEAR_RIGHT = 0x04, COP_QUARTER_FAR_LEFT = 0x08,
                  COP_QUARTER_FAR_RIGHT = 0x10;

struct COP_SEARCH_NODE {
    int32_t g, h, f;
    int32_t parent;  // -1 for the start
    int32_t x, z;    // search coordinates, -27..27
    int32_t closedStamp, openStamp;
};

struct COP_OPEN_ENTRY {
    int32_t f;
    int32_t cell;
};

struct COP_GRID_CELL {
    int32_t column, row;
};

extern const int32_t CopCostTable[64];
extern int32_t CopRawGrid[COP_GRID_CELLS], CopWallGrid[COP_GRID_CELLS], CopCostGrid[COP_GRID_CELLS];
extern COP_SEARCH_NODE CopSearchNodes[COP_GRID_CELLS];
extern COP_OPEN_ENTRY CopOpenHeap[COP_OPEN_LIMIT + 1];  // 1-based
extern int32_t CopOpenCount;
extern int32_t CopNeighbourOffsets[8];
extern COP_ROUTE_NODE CopKeptNodes[COP_KEPT_LIMIT];
extern int32_t CopPathLength, KeptNodeCount;
extern int32_t CarsInCopPath[COP_PATH_CARS], CarsInCopPathCount;
extern COP_GRID_CELL CopGridCentre;

void ResetCopPathfinder();
void InitCopPathfinder();

// The road cell of a world point (it may lie off the grid).
COP_GRID_CELL GetCopGridCell(int32_t x, int32_t z);
// Chooses the target and builds the window around it; the target cell minus the cop's cell.
void SetCopTarget(COP_STATE* cop, int32_t* columnOffset, int32_t* rowOffset, int patrol);
void UpdateCopRoute(COP_STATE* cop);
int TryInterceptRoute(COP_STATE* cop);
int ListCarsInCopPath(COP_STATE* cop);
int IsCarInCopPath(const COP_STATE* cop, int32_t slot);
void BuildCopGrid(int32_t targetColumn, int32_t targetRow, COP_STATE* cop);
void MarkCarsInCopGrid(COP_STATE* cop);
// Twice the area of a polygon clipped to the 750-unit square at (x0, z0), halved: the area.
int64_t CarCellOverlapArea(const int32_t polygon[4][2], int32_t x0, int32_t z0);
int FindCopPath(COP_STATE* cop, int32_t startX, int32_t startZ, int32_t startCell);
int ExtractCopRoute(COP_STATE* cop);
int32_t FindRouteSegment(COP_STATE* cop);
void PointAlongRoute(COP_STATE* cop, int32_t distance, int32_t point[3]);
// The leg measure of routes: the larger offset plus 13/32 of the smaller.
int32_t GetLegLength(int32_t dx, int32_t dz);
