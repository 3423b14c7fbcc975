// The sample city as a plan: a street grid on the road grid's 1500-unit cells, its roads and
// junctions, the ground kind and height of every cell, the buildings of the blocks and the
// props of parks and squares. Deterministic from a seed; the level writers encode it.
// Road-grid frame: column c grows with world x, row r grows toward -z; heights are physics
// heights (y up).
#pragma once

#include <cstdint>

constexpr int CITY_ROAD_CELL_SIZE = 1500;
constexpr int CITY_MAP_CELL_SIZE = 3000;
// 40 map cells a side keep the 31 x 31 view window inside the four resident regions wherever
// the streaming focus stands (the neighbour bands are 20 cells wide).
constexpr int CITY_REGION_CELLS = 40;
constexpr int CITY_REGIONS_ACROSS = 3;
constexpr int CITY_REGIONS_DOWN = 3;
constexpr int CITY_MAP_CELLS_ACROSS = CITY_REGION_CELLS * CITY_REGIONS_ACROSS;
constexpr int CITY_MAP_CELLS_DOWN = CITY_REGION_CELLS * CITY_REGIONS_DOWN;
constexpr int CITY_GRID_WIDTH = CITY_MAP_CELLS_ACROSS * CITY_MAP_CELL_SIZE / CITY_ROAD_CELL_SIZE;
constexpr int CITY_GRID_HEIGHT = CITY_MAP_CELLS_DOWN * CITY_MAP_CELL_SIZE / CITY_ROAD_CELL_SIZE;
constexpr int CITY_HALF_WIDTH = CITY_GRID_WIDTH * CITY_ROAD_CELL_SIZE / 2;   // world units
constexpr int CITY_HALF_DEPTH = CITY_GRID_HEIGHT * CITY_ROAD_CELL_SIZE / 2;  // world units

constexpr uint32_t CITY_DEFAULT_SEED = 0x5ea51de;

constexpr int CITY_MAX_STREETS = 24;  // per axis
constexpr int CITY_MAX_JUNCTIONS = CITY_MAX_STREETS * CITY_MAX_STREETS;
constexpr int CITY_MAX_ROADS = 2 * CITY_MAX_STREETS * CITY_MAX_STREETS;
constexpr int CITY_MAX_BUILDINGS = 4096;
constexpr int CITY_MAX_PROPS = 4096;

constexpr uint16_t CITY_NO_ROAD = 0xffff;
constexpr uint16_t CITY_JUNCTION_CELL = 0x4000;  // with the junction number in the low 14 bits

// Rows from here to the south edge are water; the quay lies just north of them.
constexpr int CITY_QUAY_ROW = 208;
constexpr int CITY_SEA_ROW = 214;
constexpr int CITY_MARGIN = 4;  // open ground between the ring road and the grid's edges
constexpr int CITY_SEA_DEPTH = 100;  // the water surface lies this far below the quay
constexpr int CITY_RAMP_RISE = 120;  // a ramp row rises (or falls) this much across its 1500 units

enum CITY_GROUND : uint8_t {
    CITY_GROUND_OPEN = 0,  // grass outside the ring road
    CITY_GROUND_LANE,
    CITY_GROUND_JUNCTION,
    CITY_GROUND_PAVEMENT,
    CITY_GROUND_LOT,  // under a building
    CITY_GROUND_PARK,
    CITY_GROUND_SQUARE,
    CITY_GROUND_QUAY,
    CITY_GROUND_SEA,
    CITY_GROUND_KINDS
};

struct CITY_CELL {
    uint16_t road;   // road number, CITY_JUNCTION_CELL | junction, or CITY_NO_ROAD
    uint8_t ground;  // CITY_GROUND
    uint8_t ramp;    // 1 when the height changes across the cell's row
};
static_assert(sizeof(CITY_CELL) == 4);

// A street is a band of lanes across the whole city: columns for a street along z, rows for one
// along x. Lane bits as the road records keep them: bit i set when lane i runs toward +z (+x).
struct CITY_STREET {
    int16_t first;
    uint8_t lanes;
    uint8_t laneBits;
    uint8_t major;  // ring roads and boulevards: lights where two of them cross
    uint8_t pad[3];
};
static_assert(sizeof(CITY_STREET) == 8);

constexpr uint8_t CITY_ARM_GIVES_WAY = 0x01;

struct CITY_JUNCTION {
    int16_t col0, row0, col1, row1;  // grid cells, inclusive
    int16_t arms[4];                 // road leaving in direction 0..3 (+z, +x, -z, -x), -1 none
    uint8_t armCodes[4];             // exit codes of the arms
    uint8_t lights;
    uint8_t zStreet, xStreet;
    uint8_t pad;
};
static_assert(sizeof(CITY_JUNCTION) == 24);

constexpr uint8_t CITY_ROAD_PARKING = 0x01;

struct CITY_ROAD {
    int16_t ends[2];  // junctions at the +z (+x... -x) ends: ends[0] the +z or -x end
    uint8_t lanes, laneBits;
    uint8_t axis;  // 0 along z, 1 along x
    uint8_t flags;
    int16_t length;                  // road cells along the road
    int16_t col0, row0, col1, row1;  // grid cells, inclusive
    int16_t pad;
};
static_assert(sizeof(CITY_ROAD) == 20);

struct CITY_BUILDING {
    int16_t col0, row0, col1, row1;  // grid cells, inclusive
    int16_t height;                  // above the highest ground of its footprint
    uint8_t style;                   // wall texture
    uint8_t colour;                  // tint
};
static_assert(sizeof(CITY_BUILDING) == 12);

enum CITY_PROP_KIND : uint8_t { CITY_PROP_TREE = 0, CITY_PROP_FOUNTAIN, CITY_PROP_BENCH, CITY_PROP_KINDS };

struct CITY_PROP {
    int32_t x, z;  // world
    int16_t rotation;
    uint8_t kind;
    uint8_t pad;
};
static_assert(sizeof(CITY_PROP) == 12);

struct CITY_START {
    int32_t x, z;     // world, the middle of a lane
    int32_t heading;  // 12-bit, 0 along +z
    int32_t road;
};

struct CITY_PLAN {
    uint32_t seed;
    CITY_CELL cells[CITY_GRID_HEIGHT][CITY_GRID_WIDTH];  // [row][column]
    // Physics height of the +z edge of each row (edge CITY_GRID_HEIGHT is the south edge);
    // inside a row the ground is a plane between its two edges.
    int16_t edgeHeight[CITY_GRID_HEIGHT + 1];
    int32_t zStreetCount, xStreetCount;
    CITY_STREET zStreets[CITY_MAX_STREETS];  // along z, west to east
    CITY_STREET xStreets[CITY_MAX_STREETS];  // along x, north to south
    int32_t junctionCount, roadCount, buildingCount, propCount;
    CITY_JUNCTION junctions[CITY_MAX_JUNCTIONS];
    CITY_ROAD roads[CITY_MAX_ROADS];
    CITY_BUILDING buildings[CITY_MAX_BUILDINGS];
    CITY_PROP props[CITY_MAX_PROPS];
    CITY_START start;
};

extern CITY_PLAN CityPlan;

// What sets one city apart from another: the size of its blocks, the height of its buildings,
// how much of it climbs in ramps, how much is green.
struct CITY_CHARACTER {
    int16_t minBlock, maxBlock;        // road cells between streets
    int16_t storeys[3][2];             // building storeys, lowest and highest: centre, round it, edges
    int16_t rampPercent;               // blocks whose ground climbs in ramps
    int16_t rampRows;                  // ramp rows per climbing block
    int16_t parkPercent, squarePercent;
    int16_t boulevardPercent;
};
// Miami's: the default of BuildCityPlan(seed).
extern const CITY_CHARACTER MiamiCharacter;

// Fills CityPlan from the seed and the character; the same pair gives the same bytes.
void BuildCityPlan(uint32_t seed, const CITY_CHARACTER& character);
void BuildCityPlan(uint32_t seed);

// Turns the cells of a world rectangle into one kind of open ground, without roads, buildings
// or props (the buildings that reached into it go, their lots outside it too).
void ClearCityArea(int32_t x0, int32_t z0, int32_t x1, int32_t z1, uint8_t ground);

// World centre of a grid cell, and the cell of a world point (the road grid's own rule).
int32_t CityCellCentreX(int column);
int32_t CityCellCentreZ(int row);
int CityColumnAt(int32_t x);
int CityRowAt(int32_t z);
bool CityCellOnGrid(int column, int row);

// Physics ground height: at a cell's centre, and at a world point (planes between row edges;
// the sea lies CITY_SEA_DEPTH below the quay).
int32_t CityCellHeight(int column, int row);
float CityGroundHeightAt(float x, float z);
// Rise per world unit toward +z of a cell's ground plane.
float CityCellSlope(int column, int row);
