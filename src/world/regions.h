// The city's map: square map cells of 3000 units grouped into square regions. Objects that
// belong everywhere are static; every other object belongs to a region, and only four regions
// are unpacked at a time, into four slots: the region of the streaming focus (normally the
// player's car) and the three it is nearest to, in a 2 x 2 block. Each region also unpacks its
// part of the road grid (world/roadbits.h). The texture-page cache reads the focus's region and
// the texture pages each region names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "world/view_cells.h"

constexpr int MAP_REGION_LIMIT = 1024;
constexpr int REGION_PAGE_LIST_BYTES = 70;
constexpr uint8_t REGION_PAGE_LIST_END = 255;

constexpr int32_t MAP_CELL_SIZE = 3000;
constexpr int REGION_SLOTS = 4;
constexpr int REGION_OBJECT_LIMIT = 8192;
constexpr int REGION_LINK_LIMIT = 20480;
constexpr int32_t REGION_DATA_BYTES = 3 * 1024 * 1024;
// A region's road tile is twice its side in road cells and holds at most 120 x 120 cells.
constexpr int32_t MAP_REGION_SIDE_LIMIT = 60;
// Links name static objects by a 16-bit number.
constexpr int32_t STATIC_OBJECT_LIMIT = 65536;
// A focus this many cells from a region's low edge (or closer than this to its high edge, less
// one) brings in the neighbour beyond that edge.
constexpr int32_t NEIGHBOUR_BAND_CELLS = 20;

// ---- Lump 2 --------------------------------------------------------------------------------
// MAP_HEADER; int32 static-object count and the static objects; then per region: int32 link
// count L and L links {u16 object, u16 next}; int32 cell-map length B and B bytes (encoding
// byte first); int32 object count K and K region objects.

struct MAP_HEADER {
    int32_t cellsAcross;
    int32_t cellsDown;
    int32_t cellSize;      // 3000 in every level
    int32_t regionCount;
    int32_t regionSize;    // cells per region side
    int32_t unused[2];
    float ambient;
    float light[3];
};
static_assert(sizeof(MAP_HEADER) == 44);
static_assert(offsetof(MAP_HEADER, regionSize) == 16 && offsetof(MAP_HEADER, ambient) == 28);
static_assert(offsetof(MAP_HEADER, light) == 32);

// {u16 not used; u16 model; f32 x, y, z; int32 rotation}
constexpr int32_t STATIC_OBJECT_BYTES = 20;
// {u16 model, bit 15 hidden; u16 not used; f32 x, y, z; int16 rotation; 2 bytes padding}
constexpr int32_t REGION_OBJECT_BYTES = 20;
constexpr uint16_t REGION_OBJECT_HIDDEN = 0x8000;
constexpr int32_t CELL_LINK_BYTES = 4;
// Ends a chain of links, and marks an empty cell in a cell map.
constexpr uint16_t CELL_LINK_END = 0xffff;

// Cells row-major, MapRegionSize² of them.
enum CELL_MAP_ENCODING : uint8_t {
    CELL_MAP_EMPTY = 0,   // every cell empty
    CELL_MAP_LINKS = 1,   // one u16 first link per cell
    CELL_MAP_MASKED = 2,  // per group of 16 cells a u16 mask (first cell in the top bit), then one
                          // u16 first link per set bit; the last group's mask covers only the
                          // cells that are left, from the top bit down
};

// ---- In memory -----------------------------------------------------------------------------

struct CELL_OBJECT {
    int32_t frameStamp;  // the frame it was last drawn in
    int32_t model;
    float x, y, z;
    float w;             // 1 for static objects; nothing reads it
    int32_t rotation;    // 12-bit yaw
    int32_t hidden;      // 1: never drawn
};

struct CELL_LINK {
    int32_t object;  // index into CellObjects
    int32_t next;    // index into CellObjectLinks, -1 ends the chain
};

struct MAP_POSITION {
    int32_t cellX = 0, cellZ = 0;
    int32_t cellIndex = -1;       // cellX + cellZ x MapCellsAcross; -1 off the map
    int32_t region = -1;          // index of the map region, and of its page list; -1 off the map
    int32_t regionX = 0, regionZ = 0;
    int32_t cellInRegionX = 0, cellInRegionZ = 0;
    int32_t previousRegion = -1;  // -1 at the start
    uint8_t regionXOdd = 0, regionZOdd = 0, slot = 0;
};
static_assert(sizeof(MAP_POSITION) == 40 && offsetof(MAP_POSITION, regionXOdd) == 36);

// Where one region's parts lie inside RegionData, found and checked when the lump is read.
struct REGION_BLOCK {
    uint32_t links;        // byte offsets into RegionData
    uint32_t cellMap;
    uint32_t objects;
    int32_t linkCount;
    int32_t cellMapBytes;  // the encoding byte included
    int32_t objectCount;
};

extern MAP_HEADER MapHeader;
extern int32_t MapCellsAcross, MapCellsDown, MapCellSize, MapRegionCount, MapRegionSize;
extern int32_t MapHalfCellsAcross, MapHalfCellsDown, MapHalfWidth, MapHalfDepth;
extern int32_t MapRegionsAcross, MapRegionsDown;

extern int32_t StaticObjectCount;
// The packed regions, copied from lump 2; RegionBlocks says where each one lies.
extern uint8_t* RegionData;
extern REGION_BLOCK RegionBlocks[MAP_REGION_LIMIT];

// The region each slot holds, -1 when empty. Region (rx, rz) goes to slot
// (rx & 1) | ((rz & 1) << 1), so a region unpacks straight into its slot.
extern int32_t ResidentRegions[REGION_SLOTS];
// Per slot MapRegionSize² first links (-1 none), slot s at s x MapRegionSize².
extern int32_t* RegionCells;
// The statics, then 8192 objects per slot (slot s from StaticObjectCount + 8192 s).
extern CELL_OBJECT* CellObjects;
// 20480 links per slot (slot s from 20480 s). Object and link numbers are already offset.
extern CELL_LINK* CellObjectLinks;

extern MAP_POSITION CameraMapPosition;
extern MAP_POSITION FocusMapPosition;
// One list of page numbers per region, ending at the first 255.
extern uint8_t TexturePageLists[MAP_REGION_LIMIT][REGION_PAGE_LIST_BYTES];

// ---- Level start and end -------------------------------------------------------------------

// The region data buffer, before the level loads; the previous level's map is forgotten.
void AllocRegionData();
void FreeRegionData();
// The slot arrays for the statics read so far; 0 (logged) when memory is short.
int AllocMapRegions();
void FreeMapRegions();
// Level start: positions from the camera and the focus, four empty slots, the focus's region
// and its neighbours loaded.
void InitMapRegions();
// Empties the four slots and their road tiles.
void EmptyRegionSlots();

// Lump reader (the level file's lump 2); see world/level.h.
int LoadMapCells(FILE* file, int32_t size);

// ---- Streaming -----------------------------------------------------------------------------

// The slot that holds the region, or -1.
int FindRegionSlot(int region);
// Unpacks one region into a slot; a region outside the map is ignored.
void LoadRegion(int region, int slot);
// Loads the focus's region when it is not resident, then those of its neighbours that are not.
void LoadNeighbourRegions();
// draw 0: recomputes the camera and focus positions and streams regions; draw 1: lets the
// texture cache follow the focus's region.
void UpdateMapFocus(int draw);
// The map position of a world point (x and z of either frame).
void SetMapPosition(MAP_POSITION* position, float x, float z);
// The cell index of a world point; -1 off the map.
int32_t WorldToCell(const float position[3]);
