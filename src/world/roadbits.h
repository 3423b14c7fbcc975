// The road grid: road ids and cell info per road cell, roads, junctions, ground patches, the
// lane tables traffic drives by and the traffic-light cycle.
//
// Road cells are 1500 units square. Column c = (x + RoadHalfWidth + 750) / 1500 and row
// r = (RoadHalfDepth - z + 750) / 1500, truncating; columns grow with x, rows toward -z. The
// grid is kept per map region, run-length coded, and unpacked into the four tiles of the four
// resident map regions. Directions are 0 (+z), 1 (+x), 2 (-z), 3 (-x).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "platform/maths.h"

constexpr int32_t ROAD_CELL_SIZE = 1500;
constexpr int32_t ROAD_CELL_HALF = ROAD_CELL_SIZE / 2;
constexpr int ROAD_LIMIT = 2048;
constexpr int JUNCTION_LIMIT = 1024;
constexpr int GROUND_PATCH_IDS = 16384;
constexpr int ROAD_LANE_LIMIT = 8;
constexpr int ROAD_TILE_SLOTS = 4;
constexpr int ROAD_TILE_SIDE_LIMIT = 120;
constexpr int ROAD_TILE_CELLS = ROAD_TILE_SIDE_LIMIT * ROAD_TILE_SIDE_LIMIT;
// Both coordinates of the grid stay below this, so that every cell's world position and every
// distance along a road fits in 32 bits.
constexpr int32_t ROAD_GRID_SIDE_LIMIT = 32767;

// ---- The road-cell id ----------------------------------------------------------------------
// One encoding serves the road grid, traffic, the offences and the pedestrians:
//   0 .. RoadCount - 1      a road number;
//   0x4000 | j              junction j (j < JunctionCount): bit 14 set, bit 15 clear;
//   0x8000                  pavement: no road for traffic, the cells pedestrians walk on;
//   0xffff                  nothing.
// So "bit 14 or 15 set" still means "not a road", a value below 0x4000 is a road and a value of
// 0x8000 or more is never one. Unpacking a region turns any other value, and any road or
// junction number the level's tables do not hold, into 0xffff.
constexpr uint16_t ROAD_ID_NONE = 0xffff;
constexpr uint16_t ROAD_ID_PAVEMENT = 0x8000;
constexpr uint16_t ROAD_ID_JUNCTION = 0x4000;
constexpr uint16_t ROAD_ID_JUNCTION_MASK = 0x3fff;

inline bool IsJunctionId(uint16_t id) { return (id & 0xc000) == ROAD_ID_JUNCTION; }
inline bool IsRoadNumberId(uint16_t id) { return id < ROAD_ID_JUNCTION; }

// ---- The cell-info word --------------------------------------------------------------------
//   bits 0-15   the cell's base height, signed (the ground lies at -height, y up);
//   bits 16-25  the ground-patch id, which is also the model number of the cell's road surface
//               (its water and rough-surface flags);
//   bit 26      a parking cell (traffic parks there, heading by the quarter turn below); it is
//               one of the occupancy flags, so a parking cell is never free for a roadblock;
//   bits 27-29  further occupancy flags;
//   bits 30-31  the patch's quarter turn (0, 1024, 2048, 3072), also the parking heading.
// 0 is a cell without information; a region without data reads 0xffffffff in every cell and
// counts as without information too. The height keeps all 16 bits: no flag lives among them.
constexpr uint32_t CELL_INFO_HEIGHT_MASK = 0xffff;
constexpr int CELL_INFO_PATCH_SHIFT = 16;
constexpr uint32_t CELL_INFO_PATCH_MASK = 0x3ff;
constexpr uint32_t CELL_INFO_PARKING = 1u << 26;
constexpr uint32_t CELL_INFO_OCCUPANCY = 0xfu << 26;
constexpr int CELL_INFO_TURN_SHIFT = 30;
constexpr uint32_t CELL_INFO_NO_DATA = 0xffffffff;

inline bool IsParkingCell(uint32_t info) { return info != CELL_INFO_NO_DATA && (info & CELL_INFO_PARKING) != 0; }

// What a cell-info word says, without touching RoadQuery.
struct CELL_INFO_FIELDS {
    int32_t baseHeight;    // sign-extended
    uint16_t patch;        // 0 .. 1023
    int32_t orientation;   // 0, 1024, 2048 or 3072
};
// 0 for a word without information (0 or 0xffffffff).
int SplitCellInfo(uint32_t info, CELL_INFO_FIELDS* fields);

// ---- Level records -------------------------------------------------------------------------

constexpr uint8_t ROAD_FLAG_PARKING = 0x01;
constexpr uint8_t ONE_WAY_FLAG = 0x80;

struct ROAD_INFO {
    int16_t unused0;
    int16_t junctions[2];     // the two end junctions, in no particular order
    uint8_t laneCount;        // 0 .. 8
    uint8_t laneDirections;   // bit i: lane i runs toward +z (road along z) or +x (along x)
    int16_t length;           // in road cells
    uint8_t unused10[50];
    uint8_t flags;            // ROAD_FLAG_PARKING
    uint8_t oneWay;           // ClassifyRoads: 0 two-way, ONE_WAY_FLAG + direction
    uint8_t unused62[4];
};
static_assert(sizeof(ROAD_INFO) == 66);
static_assert(offsetof(ROAD_INFO, junctions) == 2 && offsetof(ROAD_INFO, laneCount) == 6);
static_assert(offsetof(ROAD_INFO, laneDirections) == 7 && offsetof(ROAD_INFO, length) == 8);
static_assert(offsetof(ROAD_INFO, flags) == 60 && offsetof(ROAD_INFO, oneWay) == 61);

// Arm k is the road that leaves the junction in direction k.
struct JUNCTION_ARM {
    int16_t unused0;
    int16_t road;        // -1 none
    uint16_t exitCode;   // read by traffic
    int16_t unused6;
};
static_assert(sizeof(JUNCTION_ARM) == 8);

struct JUNCTION {
    int16_t unused0;
    uint8_t lights;    // 1 when traffic lights control the junction
    uint8_t twoArms;   // ClassifyJunctions: 1 when exactly two arms have a road
    uint8_t unused4[4];
    JUNCTION_ARM arms[4];
    uint8_t unused40[4];
};
static_assert(sizeof(JUNCTION) == 44);
static_assert(offsetof(JUNCTION, lights) == 2 && offsetof(JUNCTION, twoArms) == 3 && offsetof(JUNCTION, arms) == 8);

constexpr uint8_t ROAD_AXIS_Z = 0;
constexpr uint8_t ROAD_AXIS_X = 1;

// A road's rectangle in centred cells: the cell centred at world x = 1500 cx, z = -1500 cz.
struct ROAD_BOUNDS {
    int32_t x0, z0;   // first column, first row (the +z end)
    int32_t x1, z1;   // last column, last row (the -z end)
    uint8_t axis;     // ROAD_AXIS_*
    uint8_t padding[3];
};
static_assert(sizeof(ROAD_BOUNDS) == 20 && offsetof(ROAD_BOUNDS, axis) == 16);

struct JUNCTION_POSITION {
    int32_t x;
    int32_t negatedZ;
};
static_assert(sizeof(JUNCTION_POSITION) == 8);

// Corners in the cell's own frame (a, b); a quad when cornerCount is 4, else the triangle of
// the first three. Height = a k1 + b k2 - k3 - base height; ny is the normal's upward part.
struct GROUND_POLYGON {
    INT_POINT corners[4];
    float k1;
    float ny;
    float k2;
    float k3;
    int32_t cornerCount;
};
static_assert(sizeof(GROUND_POLYGON) == 52 && offsetof(GROUND_POLYGON, k1) == 32);
static_assert(offsetof(GROUND_POLYGON, cornerCount) == 48);

// Followed directly by its polygonCount polygons.
struct GROUND_PATCH {
    int16_t id;
    int16_t unused[2];
    int16_t polygonCount;
};
static_assert(sizeof(GROUND_PATCH) == 8);
constexpr size_t GROUND_PATCH_HEADER_BYTES = sizeof(GROUND_PATCH);

inline const GROUND_POLYGON* GetPatchPolygons(const GROUND_PATCH* patch) {
    return reinterpret_cast<const GROUND_POLYGON*>(reinterpret_cast<const uint8_t*>(patch) + GROUND_PATCH_HEADER_BYTES);
}

// Where lane 0 of each direction starts; traffic puts lane n of direction 0 at x + 1500 n,
// of 1 at z - 1500 n, of 2 at x - 1500 n and of 3 at z + 1500 n.
struct ROAD_LANES {
    uint8_t count[4];
    struct {
        int32_t x, z;
    } start[4];
};
static_assert(sizeof(ROAD_LANES) == 36);

// The road lookups' answers.
struct ROAD_QUERY {
    int16_t junctionAhead;   // -1 none
    int16_t road;            // -1 none
    uint16_t exitCode;       // the arm's exit code, or 4 at a light-controlled junction
    uint16_t patch;          // cell-info bits 16-25 (with the quarter turn in bits 14-15 when
                             // GetJunctionDistances set it)
    int32_t baseHeight;
    uint16_t orientation;    // 0, 1024, 2048 or 3072
    int32_t aheadDistance;   // world units to the road's end in the direction of travel
    int32_t behindDistance;  // world units to its other end
};

struct LANE_RECT {
    int32_t x0, z0, x1, z1;
};

// ---- Lump layouts (shared with the data kit) -----------------------------------------------
// Lumps 7 and 11: int32 width, int32 height, then a block: 8 unused bytes, one int32 offset per
// road region (from the block's start; -1 = no data), then each region's runs, T x T cells row
// by row. Lump 7 runs are {u16 count; u16 id}, lump 11 runs {int32 count; u32 word}.
constexpr int32_t ROAD_GRID_LUMP_HEAD_BYTES = 8;
constexpr int32_t ROAD_BLOCK_HEAD_BYTES = 8;
constexpr int32_t ROAD_REGION_NO_DATA = -1;
constexpr int32_t ROAD_ID_RUN_BYTES = 4;
constexpr int32_t CELL_INFO_RUN_BYTES = 8;
// Lump 10: int32 count, then the patches back to back.
constexpr int32_t GROUND_PATCH_LUMP_HEAD_BYTES = 4;

// ---- Globals -------------------------------------------------------------------------------

extern int32_t RoadGridWidth, RoadGridHeight;
extern int32_t RoadHalfWidth, RoadHalfDepth;
extern float InvRoadCellSize;
// Road cells per side of a map region's tile; 0 until the map lump sets it.
extern int32_t RoadTileSize;

extern uint16_t RoadIdTiles[ROAD_TILE_SLOTS][ROAD_TILE_CELLS];
extern uint32_t CellInfoTiles[ROAD_TILE_SLOTS][ROAD_TILE_CELLS];
// The road region each tile holds, -1 for none. A lookup answers only from the tile that holds
// the cell's region: the other regions of the same parity read as having no data.
extern int32_t RoadTileRegions[ROAD_TILE_SLOTS];

extern int32_t RoadCount;
extern ROAD_INFO Roads[ROAD_LIMIT];
extern ROAD_BOUNDS RoadBounds[ROAD_LIMIT];
extern ROAD_LANES RoadLanes[ROAD_LIMIT];
extern int32_t JunctionCount;
extern JUNCTION Junctions[JUNCTION_LIMIT];
extern JUNCTION_POSITION JunctionPositions[JUNCTION_LIMIT];
extern const GROUND_PATCH* GroundPatchIndex[GROUND_PATCH_IDS];

extern ROAD_QUERY RoadQuery;
extern LANE_RECT LaneRect;
extern uint8_t RoadSearchSide;  // 1 the road was found toward -z / -x, 0 toward +z / +x, 0xff none

// Advanced whenever the tiles or the ground patches change, so that a cached answer about a
// cell is never taken from another level or another region.
extern uint32_t RoadDataGeneration;

// The level's blocks: lump 7, lump 11 and the ground-patch block of lump 10, each with its
// length. The road tiles' release frees them.
extern void* RoadIdData;
extern void* CellInfoData;
extern void* JunctionLinkBlock;
extern int32_t RoadIdBytes, CellInfoBytes, GroundPatchBytes;

// Traffic lights: [0] for traffic in directions 0 and 2, [1] for 1 and 3. Phase 3 lets that
// axis through; the lights show red in phases 1 and 2, green in 3 and amber in 4.
extern uint8_t TrafficLightPhase[2];
extern int32_t TrafficLightTimer;
extern uint8_t TrafficLightChanges;

// ---- Level start and end -------------------------------------------------------------------

// Marks every tile empty and forgets the previous level's road data.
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
// Points GroundPatchIndex at every patch of the ground-patch block.
void IndexGroundPatches();

// Unpack one road region into a tile: 1, or 0 for a region without data (filled with 0xffff /
// 0xffffffff). A damaged region is logged and unpacked as far as it is sound.
int UnpackRoadIds(int roadRegion, uint16_t* tile);
int UnpackCellInfo(int roadRegion, uint32_t* tile);
// Both of the above into a resident slot, which then holds that region.
void LoadRoadTiles(int roadRegion, int slot);
void EmptyRoadTiles();

// Called in this order by the traffic set-up after the level is loaded.
void ClassifyRoads();
void BuildRoadLanes();
void ClassifyJunctions();

void ResetTrafficLights();
// Once per game tick, after the traffic and police steps.
void UpdateTrafficLights();

// ---- Lookups (resident tiles only) ---------------------------------------------------------

// 1 with the cell of a world point when it lies on the grid.
int GetRoadCell(int32_t x, int32_t z, int32_t* column, int32_t* row);
// The id and word of a cell by column and row; 0xffff and 0 off the grid or outside the
// resident regions.
uint16_t GetRoadIdAtCell(int32_t column, int32_t row);
uint32_t GetCellInfoAtCell(int32_t column, int32_t row);

uint16_t GetRoadAtPosition(int32_t x, int32_t z);
uint32_t GetCellInfo(int32_t x, int32_t z);
// 1 with RoadQuery's patch, base height and orientation set; 0 off the grid or without info.
int DecodeCellInfo(int32_t x, int32_t z);
// -1 off the grid or no road, 1 a junction cell (only the junction set), 0 a road cell with
// RoadQuery filled.
int GetJunctionDistances(int32_t x, int32_t z, uint8_t direction);
// The direction 0..3 the lane under the point runs in, or -1.
int GetLaneDirectionAt(float x, float z);
// The next road beyond the start cell's run along the axis (odd: along z), with RoadSearchSide;
// -1 when none.
int FindRoadAlongAxis(int32_t x, int32_t z, int axis);
// True when the road meets its first junction on neither arm 0 nor arm 2: it runs along x.
bool IsRoadOnMinorAxis(int road);
// 1 with LaneRect the road's cells whose lanes run in the direction; 0 for the other axis.
int GetRoadLaneRect(int road, uint8_t direction);
// GetRoadLaneRect with LaneRect in grid columns and rows instead of centred cells.
int GetRoadLaneGridRect(int road, uint8_t direction);
// The road under a car; on a junction cell the junction's arm the car's heading faces. -1 for
// no road (or an arm without one).
int GetCarRoad(int car);
constexpr uint8_t NO_JUNCTION_EXIT = 255;
// The arm 0..3 of the junction that is the road, NO_JUNCTION_EXIT when none is.
uint8_t GetJunctionExit(int junction, int road);
