// The road lumps of the level file (7 to 11, 16 and 17), and the road data's life from one
// level's start to its end. Lumps come in any order, so two lumps that both give the grid's
// size, the number of roads or the number of junctions must agree.
#include <bit>
#include <cstring>

#include "platform/general.h"
#include "world/cells_bytes.h"
#include "world/roadbits.h"

// Reads the road lumps into fixed tables or owned blocks, and clears them all together at a
// level's boundaries. ReadGridBlock keeps the grid lumps packed behind a checked size,
// ReadCountedTable fills the record tables, and LoadGroundPatches checks a whole block before
// IndexGroundPatches points into it. LumpsRead notes which lumps were accepted, so that the later
// of two partners is compared with the earlier. AllocRoadTiles has to run before a level's first
// lump, or the former level's sizes and counts would be held against it. Each loader returns 1
// when it accepts its lump and 0 when it refuses.
static_assert(std::endian::native == std::endian::little, "the level's records are read as they lie in the file");

// Which of the lumps that share a count this level has given.
static struct {
    // Each flag is tested by the partner's reader: roads by LoadRoadBounds, roadBounds by
    // LoadRoads, and likewise for the two junction lumps. gridSize serves both grid lumps.
    bool gridSize, roads, roadBounds, junctions, junctionPositions;
} LumpsRead;

// Takes the pointer by reference so that the global itself becomes null and cannot be used or
// freed again through its old value.
template <typename T>
static void ReleaseBlock(T*& block) {
    FreeMemory(block);
    block = nullptr;
}

// Takes the tiles out of use first, which also advances RoadDataGeneration so that cached answers
// expire. RoadTileSize is not reset here.
static void ForgetRoadData() {
    EmptyRoadTiles();
    ReleaseBlock(RoadIdData);
    ReleaseBlock(CellInfoData);
    ReleaseBlock(JunctionLinkBlock);
    RoadIdBytes = CellInfoBytes = GroundPatchBytes = 0;
    // These entries point into JunctionLinkBlock, which has just been freed, so they must go with
    // it.
    for (const GROUND_PATCH*& patch : GroundPatchIndex) patch = nullptr;
    RoadGridWidth = RoadGridHeight = RoadHalfWidth = RoadHalfDepth = 0;
    RoadCount = JunctionCount = 0;
    std::memset(Roads, 0, sizeof Roads);
    std::memset(RoadBounds, 0, sizeof RoadBounds);
    std::memset(RoadLanes, 0, sizeof RoadLanes);
    std::memset(Junctions, 0, sizeof Junctions);
    std::memset(JunctionPositions, 0, sizeof JunctionPositions);
    // Has to be cleared along with the counts: a flag left set would make the next level's first
    // lump be compared with a count of 0.
    LumpsRead = {};
}

void AllocRoadTiles() { ForgetRoadData(); }
void FreeRoadTiles() { ForgetRoadData(); }

// ---- Lumps 7 and 11 ------------------------------------------------------------------------

// The grid's size at the front of lumps 7 and 11; both lumps must give the same.
static int ReadGridSize(FILE* file, int32_t size, const char* reader) {
    uint8_t head[ROAD_GRID_LUMP_HEAD_BYTES];
    // The least size is 16 bytes: 8 for width and height, 8 for the head of the block behind them.
    if (size < ROAD_GRID_LUMP_HEAD_BYTES + ROAD_BLOCK_HEAD_BYTES) {
        LogLumpFault(reader, "a lump of %d bytes holds no grid", size);
        return 0;
    }
    if (!ReadLumpBytes(file, head, sizeof head, reader)) return 0;
    const int32_t width = PeekInt32(head), height = PeekInt32(head + 4);
    // The upper limit also keeps the products below in range: 32767 * 1500 is 49150500, well
    // inside 32 bits.
    if (width < 1 || width > ROAD_GRID_SIDE_LIMIT || height < 1 || height > ROAD_GRID_SIDE_LIMIT) {
        LogLumpFault(reader, "a road grid of %d x %d cells", width, height);
        return 0;
    }
    if (LumpsRead.gridSize && (width != RoadGridWidth || height != RoadGridHeight)) {
        LogLumpFault(reader, "a road grid of %d x %d cells where another lump gave %d x %d", width, height, RoadGridWidth,
                     RoadGridHeight);
        return 0;
    }
    LumpsRead.gridSize = true;
    RoadGridWidth = width;
    RoadGridHeight = height;
    // For 100 columns this is 75000, which puts the centre of column 0 at x = -75000.
    RoadHalfWidth = width * ROAD_CELL_SIZE / 2;
    RoadHalfDepth = height * ROAD_CELL_SIZE / 2;
    return 1;
}

// The runs stay packed; each region's are checked as it unpacks.
static int ReadGridBlock(FILE* file, int32_t size, const char* reader, void** block, int32_t* bytes) {
    // Also moves the file past the width and height, so the block read next begins at its own
    // head, from which the region offsets are counted.
    if (!ReadGridSize(file, size, reader)) return 0;
    uint8_t* data = ReadLumpBlock(file, size - ROAD_GRID_LUMP_HEAD_BYTES, reader);
    if (!data) return 0;
    // The old block is freed only once the new one has been read, so a failed read leaves the
    // former block and its length paired. The new block then belongs to the global until
    // ForgetRoadData releases it.
    FreeMemory(*block);
    *block = data;
    *bytes = size - ROAD_GRID_LUMP_HEAD_BYTES;
    return 1;
}

int LoadRoadIds(FILE* file, int32_t size) { return ReadGridBlock(file, size, "LoadRoadIds", &RoadIdData, &RoadIdBytes); }

int LoadCellInfo(FILE* file, int32_t size) {
    return ReadGridBlock(file, size, "LoadCellInfo", &CellInfoData, &CellInfoBytes);
}

// ---- Counted tables ------------------------------------------------------------------------

// An int32 count up to limit and exactly that many records, read into table. When another lump
// already gave the count (seen), this one must give the same.
static int ReadCountedTable(FILE* file, int32_t size, const char* reader, void* table, int32_t recordBytes,
                            int32_t limit, bool seen, int32_t* count) {
    uint8_t head[4];
    if (size < 4 || !ReadLumpBytes(file, head, 4, reader)) {
        if (size < 4) LogLumpFault(reader, "a lump of %d bytes has no count", size);
        return 0;
    }
    const int32_t records = PeekInt32(head);
    if (records < 0 || records > limit) {
        LogLumpFault(reader, "%d records where the table holds %d", records, limit);
        return 0;
    }
    // The size must match exactly: 3 roads of 66 bytes need a lump of 4 + 198 = 202 bytes. The
    // arithmetic is 64-bit so that the product cannot overflow.
    if (int64_t(records) * recordBytes != int64_t(size) - 4) {
        LogLumpFault(reader, "%d records of %d bytes in a lump of %d bytes", records, recordBytes, size);
        return 0;
    }
    if (seen && records != *count) {
        LogLumpFault(reader, "%d records where another lump gave %d", records, *count);
        return 0;
    }
    // A lump refused above leaves table and count untouched. From here on the old contents are
    // gone: the count stays 0 until the read succeeds, so a failed read leaves an empty table, and
    // records past the count read as zero.
    std::memset(table, 0, size_t(limit) * size_t(recordBytes));
    *count = 0;
    if (!ReadLumpBytes(file, table, size_t(size - 4), reader)) return 0;
    *count = records;
    return 1;
}

int LoadRoads(FILE* file, int32_t size) {
    const char* reader = "LoadRoads";
    if (!ReadCountedTable(file, size, reader, Roads, sizeof(ROAD_INFO), ROAD_LIMIT, LumpsRead.roadBounds, &RoadCount))
        return 0;
    LumpsRead.roads = true;
    // One road with more than ROAD_LANE_LIMIT lanes voids the whole table by setting the count to
    // 0. The roads flag is already set by then, so a later bounds lump that holds any record is
    // refused as well.
    for (int32_t i = 0; i < RoadCount; i++) {
        if (Roads[i].laneCount <= ROAD_LANE_LIMIT) continue;
        LogLumpFault(reader, "road %d has %d lanes", i, Roads[i].laneCount);
        RoadCount = 0;
        return 0;
    }
    return 1;
}

int LoadRoadBounds(FILE* file, int32_t size) {
    // Shares RoadCount with LoadRoads, so RoadBounds[i] and Roads[i] describe the same road and
    // whichever lump comes second must bring the same number.
    if (!ReadCountedTable(file, size, "LoadRoadBounds", RoadBounds, sizeof(ROAD_BOUNDS), ROAD_LIMIT, LumpsRead.roads,
                          &RoadCount))
        return 0;
    LumpsRead.roadBounds = true;
    return 1;
}

int LoadJunctions(FILE* file, int32_t size) {
    // JunctionCount is shared with LoadJunctionPositions in the same way, which keeps Junctions
    // and JunctionPositions parallel.
    if (!ReadCountedTable(file, size, "LoadJunctions", Junctions, sizeof(JUNCTION), JUNCTION_LIMIT,
                          LumpsRead.junctionPositions, &JunctionCount))
        return 0;
    LumpsRead.junctions = true;
    return 1;
}

int LoadJunctionPositions(FILE* file, int32_t size) {
    if (!ReadCountedTable(file, size, "LoadJunctionPositions", JunctionPositions, sizeof(JUNCTION_POSITION),
                          JUNCTION_LIMIT, LumpsRead.junctions, &JunctionCount))
        return 0;
    LumpsRead.junctionPositions = true;
    return 1;
}

// ---- Lump 10 -------------------------------------------------------------------------------

// Null when the block is a count and exactly that many whole patches, else what is wrong.
static const char* CheckGroundPatches(const uint8_t* block, int32_t bytes) {
    if (bytes < GROUND_PATCH_LUMP_HEAD_BYTES) return "the block has no count";
    const int32_t count = PeekInt32(block);
    if (count < 0) return "the patch count is negative";
    BYTE_READER reader{block + GROUND_PATCH_LUMP_HEAD_BYTES, size_t(bytes - GROUND_PATCH_LUMP_HEAD_BYTES)};
    for (int32_t i = 0; i < count; i++) {
        // The whole header must be there before the id at byte 0 and the polygon count at byte 6
        // are read. A count that is too large needs no test of its own, as the walk ends at the
        // first patch that does not fit.
        if (reader.left < GROUND_PATCH_HEADER_BYTES) return "a patch is cut short";
        const int16_t id = int16_t(PeekUint16(reader.at));
        const int16_t polygons = int16_t(PeekUint16(reader.at + 6));
        if (id < 0 || id >= GROUND_PATCH_IDS) return "a patch id is out of range";
        // Tested before the conversion to size_t below, where a negative count would turn into a
        // huge length.
        if (polygons < 0) return "a patch has a negative polygon count";
        // A patch with 3 polygons takes 8 + 3 * 52 = 164 bytes.
        if (!SkipBytes(&reader, GROUND_PATCH_HEADER_BYTES + size_t(polygons) * sizeof(GROUND_POLYGON)))
            return "a patch is cut short";
    }
    return reader.left ? "bytes follow the last patch" : nullptr;
}

int LoadGroundPatches(FILE* file, int32_t size) {
    const char* reader = "LoadGroundPatches";
    uint8_t* block = ReadLumpBlock(file, size, reader);
    if (!block) return 0;
    // Checked before anything is replaced, so a refused lump leaves the earlier block and its
    // index in use.
    if (const char* fault = CheckGroundPatches(block, size)) {
        LogLumpFault(reader, "%s", fault);
        FreeMemory(block);
        return 0;
    }
    // From here until IndexGroundPatches has run, the index still holds pointers into the freed
    // block, so nothing may look up a patch in between.
    FreeMemory(JunctionLinkBlock);
    JunctionLinkBlock = block;
    GroundPatchBytes = size;
    IndexGroundPatches();
    return 1;
}

// Walks the block without any bounds tests, relying on CheckGroundPatches having passed it. The
// generation advances even when there is no block, because the index has been emptied.
void IndexGroundPatches() {
    for (const GROUND_PATCH*& patch : GroundPatchIndex) patch = nullptr;
    RoadDataGeneration++;
    if (!JunctionLinkBlock) return;
    const auto* block = static_cast<const uint8_t*>(JunctionLinkBlock);
    const int32_t count = PeekInt32(block);
    const uint8_t* at = block + GROUND_PATCH_LUMP_HEAD_BYTES;
    for (int32_t i = 0; i < count; i++) {
        const auto* patch = reinterpret_cast<const GROUND_PATCH*>(at);
        // Points into the block instead of copying, so the block must outlive the index. When two
        // patches share an id, the later one wins.
        GroundPatchIndex[patch->id] = patch;
        at += GROUND_PATCH_HEADER_BYTES + size_t(patch->polygonCount) * sizeof(GROUND_POLYGON);
    }
}
