// The road grid's tiles: unpacking a region's runs into the tile of its resident slot, and
// reading a cell back by world position or by column and row.
#include "world/roadbits.h"

#include "world/cells_bytes.h"
#include "world/regions.h"

// Holds the shared road data and turns packed runs into flat per-slot arrays that the lookups
// index directly. LoadRoadTiles fills a slot's id tile and info tile, then records the region in
// RoadTileRegions, and FindTileCell searches that record. A position goes through GetRoadCell to a
// column and row, then to the cell lookups; DecodeCellInfo splits the word it gets into RoadQuery.
// The packed blocks, RoadTileSize and the road and junction counts must be in place before a
// region is unpacked, because ids are checked against the counts at that moment.
int32_t RoadGridWidth, RoadGridHeight;
int32_t RoadHalfWidth, RoadHalfDepth;
float InvRoadCellSize = 1.0f / float(ROAD_CELL_SIZE);
// Must not exceed ROAD_TILE_SIDE_LIMIT: unpacking writes this number squared into arrays of
// ROAD_TILE_CELLS.
int32_t RoadTileSize;

uint16_t RoadIdTiles[ROAD_TILE_SLOTS][ROAD_TILE_CELLS];
uint32_t CellInfoTiles[ROAD_TILE_SLOTS][ROAD_TILE_CELLS];
// Written out because 0 is a real region number: a zeroed slot would claim to hold region 0.
int32_t RoadTileRegions[ROAD_TILE_SLOTS] = {-1, -1, -1, -1};

int32_t RoadCount;
ROAD_INFO Roads[ROAD_LIMIT];
ROAD_BOUNDS RoadBounds[ROAD_LIMIT];
ROAD_LANES RoadLanes[ROAD_LIMIT];
int32_t JunctionCount;
JUNCTION Junctions[JUNCTION_LIMIT];
JUNCTION_POSITION JunctionPositions[JUNCTION_LIMIT];
const GROUND_PATCH* GroundPatchIndex[GROUND_PATCH_IDS];

ROAD_QUERY RoadQuery;
LANE_RECT LaneRect;
uint8_t RoadSearchSide = 0xff;
uint32_t RoadDataGeneration;

void* RoadIdData;
void* CellInfoData;
void* JunctionLinkBlock;
int32_t RoadIdBytes, CellInfoBytes, GroundPatchBytes;

// Word 0x8005fff6 gives height -10 (0xfff6 sign-extended), patch 5 and turn 2, so orientation
// 2048. On a return of 0 the fields are left unwritten.
int SplitCellInfo(uint32_t info, CELL_INFO_FIELDS* fields) {
    if (info == 0 || info == CELL_INFO_NO_DATA) return 0;
    fields->baseHeight = int16_t(info & CELL_INFO_HEIGHT_MASK);
    fields->patch = uint16_t((info >> CELL_INFO_PATCH_SHIFT) & CELL_INFO_PATCH_MASK);
    fields->orientation = int32_t(info >> CELL_INFO_TURN_SHIFT) * ANGLE_RIGHT;
    return 1;
}

// ---- Unpacking -----------------------------------------------------------------------------

static int32_t GetTileCells() { return RoadTileSize * RoadTileSize; }

// The start of a region's runs inside a lump-7 or lump-11 block; false when the block has no
// data for it. A damaged offset is logged.
static bool FindRegionRuns(const void* data, int32_t bytes, int roadRegion, const char* lump, BYTE_READER* runs) {
    if (!data || roadRegion < 0) return false;
    // Region 3 has its offset at byte 8 + 4 * 3 = 20, so the block must hold at least 24 bytes.
    // The sum is 64-bit so that a large region number cannot wrap below the length.
    const int64_t entry = ROAD_BLOCK_HEAD_BYTES + 4 * int64_t(roadRegion);
    if (entry + 4 > bytes) {
        LogLumpFault(lump, "no offset for road region %d", roadRegion);
        return false;
    }
    const auto* block = static_cast<const uint8_t*>(data);
    const int32_t offset = PeekInt32(block + entry);
    if (offset == ROAD_REGION_NO_DATA) return false;
    if (offset < 0 || offset >= bytes) {
        LogLumpFault(lump, "road region %d starts at %d, outside the block", roadRegion, offset);
        return false;
    }
    runs->at = block + offset;
    // This reaches to the end of the block, not of the region: nothing marks where a region's runs
    // stop, so the unpackers stop by counting cells.
    runs->left = size_t(bytes - offset);
    return true;
}

// With 300 roads, 299 is known and 300 is not; 0x4005 needs at least 6 junctions. Values from
// 0x8001 to 0xfffe fall through both tests and are unknown.
static bool IsKnownRoadId(uint16_t id) {
    if (id == ROAD_ID_NONE || id == ROAD_ID_PAVEMENT) return true;
    if (IsRoadNumberId(id)) return id < RoadCount;
    return IsJunctionId(id) && (id & ROAD_ID_JUNCTION_MASK) < JunctionCount;
}

// Fills the whole tile whatever the input, since the last loop pads what the runs did not cover.
// The reader is only set when a region was found, so found has to be tested first in the loop
// condition.
int UnpackRoadIds(int roadRegion, uint16_t* tile) {
    const int32_t cells = GetTileCells();
    BYTE_READER runs;
    int32_t written = 0, unknown = 0;
    const bool found = FindRegionRuns(RoadIdData, RoadIdBytes, roadRegion, "UnpackRoadIds", &runs);
    while (found && written < cells && runs.left >= ROAD_ID_RUN_BYTES) {
        int32_t count = PeekUint16(runs.at);
        uint16_t id = PeekUint16(runs.at + 2);
        SkipBytes(&runs, ROAD_ID_RUN_BYTES);
        // Cut before the unknown ids are counted and the cells written, so the run cannot leave
        // the tile and the logged total covers written cells only.
        if (count > cells - written) {
            LogLumpFault("UnpackRoadIds", "road region %d runs past its %d cells", roadRegion, cells);
            count = cells - written;
        }
        if (!IsKnownRoadId(id)) {
            unknown += count;
            id = ROAD_ID_NONE;
        }
        for (int32_t i = 0; i < count; i++) tile[written++] = id;
    }
    if (found && written < cells) LogLumpFault("UnpackRoadIds", "road region %d ends after %d cells", roadRegion, written);
    if (unknown) LogLumpFault("UnpackRoadIds", "road region %d names %d cells of no road or junction", roadRegion, unknown);
    while (written < cells) tile[written++] = ROAD_ID_NONE;
    return found ? 1 : 0;
}

int UnpackCellInfo(int roadRegion, uint32_t* tile) {
    const int32_t cells = GetTileCells();
    BYTE_READER runs;
    int32_t written = 0;
    const bool found = FindRegionRuns(CellInfoData, CellInfoBytes, roadRegion, "UnpackCellInfo", &runs);
    while (found && written < cells && runs.left >= CELL_INFO_RUN_BYTES) {
        int32_t count = PeekInt32(runs.at);
        const uint32_t info = PeekUint32(runs.at + 4);
        SkipBytes(&runs, CELL_INFO_RUN_BYTES);
        // The count is signed here, unlike in the id runs. A negative one ends the region: the
        // rest is padded with CELL_INFO_NO_DATA and logged as ending early.
        if (count < 0) break;
        if (count > cells - written) {
            LogLumpFault("UnpackCellInfo", "road region %d runs past its %d cells", roadRegion, cells);
            count = cells - written;
        }
        for (int32_t i = 0; i < count; i++) tile[written++] = info;
    }
    if (found && written < cells) LogLumpFault("UnpackCellInfo", "road region %d ends after %d cells", roadRegion, written);
    while (written < cells) tile[written++] = CELL_INFO_NO_DATA;
    return found ? 1 : 0;
}

// The unpackers' results are ignored on purpose of the lookup: a region without data still becomes
// resident and reads as 0xffff and 0xffffffff. A negative region empties the slot, as no lookup
// computes a negative number.
void LoadRoadTiles(int roadRegion, int slot) {
    if (slot < 0 || slot >= ROAD_TILE_SLOTS || RoadTileSize <= 0) return;
    UnpackRoadIds(roadRegion, RoadIdTiles[slot]);
    UnpackCellInfo(roadRegion, CellInfoTiles[slot]);
    RoadTileRegions[slot] = roadRegion;
    RoadDataGeneration++;
}

void EmptyRoadTiles() {
    // The cells keep their old contents; with no region recorded, FindTileCell no longer leads to
    // them.
    for (int32_t& region : RoadTileRegions) region = -1;
    RoadDataGeneration++;
}

// ---- Lookups -------------------------------------------------------------------------------

int GetRoadCell(int32_t x, int32_t z, int32_t* column, int32_t* row) {
    // Wide sums: a point near the ends of the 32-bit range must not wrap onto the grid.
    const int64_t c = (int64_t(x) + RoadHalfWidth + ROAD_CELL_HALF) / ROAD_CELL_SIZE;
    // Half a cell is added because a cell is centred on its position. With 100 rows RoadHalfDepth
    // is 75000, so z = 75000 gives 750 / 1500 = row 0 and z = 74000 gives 1750 / 1500 = row 1.
    const int64_t r = (int64_t(RoadHalfDepth) - z + ROAD_CELL_HALF) / ROAD_CELL_SIZE;
    if (c < 0 || c >= RoadGridWidth || r < 0 || r >= RoadGridHeight) return 0;
    *column = int32_t(c);
    *row = int32_t(r);
    return 1;
}

// The tile index of a cell, or -1 when its region is not resident. The tile is the one whose
// recorded region matches: a tile of the same parity holding another region does not answer.
static int32_t FindTileCell(int32_t column, int32_t row, int* slot) {
    if (column < 0 || column >= RoadGridWidth || row < 0 || row >= RoadGridHeight || RoadTileSize <= 0) return -1;
    const int32_t rx = column / RoadTileSize, rz = row / RoadTileSize;
    // Without the test on rx, a column past the last region would be numbered as the first region
    // of the next row down: with 8 regions across, rx 8 and rz 0 would make region 8.
    if (rx >= MapRegionsAcross || rz >= MapRegionsDown) return -1;
    const int32_t region = rx + rz * MapRegionsAcross;
    for (int s = 0; s < ROAD_TILE_SLOTS; s++) {
        if (RoadTileRegions[s] != region) continue;
        *slot = s;
        // With tiles of 40 cells, column 85 and row 42 lie in region column 2, row 1, at index 2 *
        // 40 + 5 = 85.
        return (row % RoadTileSize) * RoadTileSize + column % RoadTileSize;
    }
    return -1;
}

uint16_t GetRoadIdAtCell(int32_t column, int32_t row) {
    int slot;
    const int32_t cell = FindTileCell(column, row, &slot);
    return cell < 0 ? ROAD_ID_NONE : RoadIdTiles[slot][cell];
}

uint32_t GetCellInfoAtCell(int32_t column, int32_t row) {
    int slot;
    const int32_t cell = FindTileCell(column, row, &slot);
    // Outside the resident regions this is 0, while a resident region without data gives
    // 0xffffffff; SplitCellInfo refuses both.
    return cell < 0 ? 0 : CellInfoTiles[slot][cell];
}

uint16_t GetRoadAtPosition(int32_t x, int32_t z) {
    int32_t column, row;
    return GetRoadCell(x, z, &column, &row) ? GetRoadIdAtCell(column, row) : ROAD_ID_NONE;
}

uint32_t GetCellInfo(int32_t x, int32_t z) {
    int32_t column, row;
    return GetRoadCell(x, z, &column, &row) ? GetCellInfoAtCell(column, row) : 0;
}

int DecodeCellInfo(int32_t x, int32_t z) {
    // Cleared before the lookup, so a failed call leaves height 0 while patch and orientation keep
    // their earlier values.
    RoadQuery.baseHeight = 0;
    CELL_INFO_FIELDS fields;
    if (!SplitCellInfo(GetCellInfo(x, z), &fields)) return 0;
    RoadQuery.patch = fields.patch;
    RoadQuery.baseHeight = fields.baseHeight;
    RoadQuery.orientation = uint16_t(fields.orientation);
    return 1;
}
