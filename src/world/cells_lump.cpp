// Lump 2: the map header, the static objects and the packed regions. Every region block is
// checked here, once, so that unpacking it while the game runs can trust every length, link
// and object number it holds.
#include <cmath>

#include "platform/general.h"
#include "platform/maths.h"
#include "world/cells_bytes.h"
#include "world/lighting.h"
#include "world/models.h"
#include "world/regions.h"
#include "world/roadbits.h"

static constexpr const char* READER = "LoadMapCells";
// Twice the side in road cells must stay inside the road grid's limit.
static constexpr int32_t MAP_SIDE_LIMIT = ROAD_GRID_SIDE_LIMIT / 2;

// ---- The header ----------------------------------------------------------------------------

static MAP_HEADER UnpackMapHeader(const uint8_t* at) {
    // Fields are taken from fixed byte offsets, so the struct's layout in memory does not matter
    // here, but its size does: LoadMapCells uses it as the header's length in the file.
    MAP_HEADER header;
    header.cellsAcross = PeekInt32(at);
    header.cellsDown = PeekInt32(at + 4);
    header.cellSize = PeekInt32(at + 8);
    header.regionCount = PeekInt32(at + 12);
    header.regionSize = PeekInt32(at + 16);
    header.unused[0] = PeekInt32(at + 20);
    header.unused[1] = PeekInt32(at + 24);
    header.ambient = PeekFloat(at + 28);
    for (int i = 0; i < 3; i++) header.light[i] = PeekFloat(at + 32 + 4 * i);
    return header;
}

// Null when the header describes a map this program can hold, else what is wrong.
static const char* CheckMapHeader(const MAP_HEADER& h) {
    if (h.cellSize != MAP_CELL_SIZE) return "the cell size is not 3000";
    if (h.cellsAcross < 1 || h.cellsAcross > MAP_SIDE_LIMIT || h.cellsDown < 1 || h.cellsDown > MAP_SIDE_LIMIT)
        return "the map's size is out of range";
    if (h.regionSize < 1 || h.regionSize > MAP_REGION_SIDE_LIMIT) return "the region size is out of range";
    // Region indices are divided by the regions across: there must be at least one.
    if (h.cellsAcross < h.regionSize || h.cellsDown < h.regionSize) return "the map is smaller than one region";
    if (h.regionCount < 0 || h.regionCount > MAP_REGION_LIMIT) return "the region count is out of range";
    // The squares cannot cancel out, so one infinite or undefined component spoils the sum and a
    // single test covers all three. A zero vector is refused as well, having no direction.
    const float length = h.light[0] * h.light[0] + h.light[1] * h.light[1] + h.light[2] * h.light[2];
    if (!std::isfinite(h.ambient) || !std::isfinite(length) || !(length > 0.0f)) return "the level light is not a direction";
    return nullptr;
}

// Needs a header that passed CheckMapHeader, as it divides by the region size.
static void ApplyMapHeader(const MAP_HEADER& h) {
    MapHeader = h;
    MapCellsAcross = h.cellsAcross;
    MapCellsDown = h.cellsDown;
    MapCellSize = h.cellSize;
    MapRegionSize = h.regionSize;
    // Whole-number halves: 101 cells across give 50, and a half width of 150000.
    MapHalfCellsAcross = MapCellsAcross / 2;
    MapHalfCellsDown = MapCellsDown / 2;
    MapHalfWidth = MapHalfCellsAcross * MapCellSize;
    MapHalfDepth = MapHalfCellsDown * MapCellSize;
    // Cells left over after the last full region belong to none: 100 cells in regions of 16 make 6
    // regions and leave 4 cells.
    MapRegionsAcross = MapCellsAcross / MapRegionSize;
    MapRegionsDown = MapCellsDown / MapRegionSize;
    RoadTileSize = (MapCellSize / ROAD_CELL_SIZE) * MapRegionSize;
}

// ---- Static objects ------------------------------------------------------------------------

static bool IsModelNumber(int32_t model) { return model >= 0 && model < MODEL_TABLE_SIZE; }

static int ReadStaticObjects(FILE* file, int32_t count) {
    uint8_t* bytes = ReadLumpBlock(file, count * STATIC_OBJECT_BYTES, READER);
    if (!bytes) return 0;
    int ok = 1;
    // Stops at the first bad model number, but leaves through the same end so that the block is
    // freed either way.
    for (int32_t i = 0; i < count && ok; i++) {
        const uint8_t* at = bytes + i * STATIC_OBJECT_BYTES;
        const int32_t model = PeekUint16(at + 2);
        ok = IsModelNumber(model);
        if (!ok) LogLumpFault(READER, "static object %d names model %d", i, model);
        // A record with a bad model is stored too; the 0 returned then makes LoadMapCells refuse
        // the whole map.
        CellObjects[i] = CELL_OBJECT{.frameStamp = 0,
                                     .model = model,
                                     .x = PeekFloat(at + 4),
                                     .y = PeekFloat(at + 8),
                                     .z = PeekFloat(at + 12),
                                     .w = 1.0f,
                                     .rotation = PeekInt32(at + 16),
                                     .hidden = 0};
    }
    FreeMemory(bytes);
    return ok;
}

// ---- Region blocks -------------------------------------------------------------------------

static bool IsLink(uint16_t link, int32_t linkCount) { return link == CELL_LINK_END || link < linkCount; }

// Marks of the chain walk: a link not yet seen, one on the chain being walked, one whose chain
// is known to end.
enum LINK_MARK : uint8_t { LINK_UNSEEN, LINK_ON_PATH, LINK_ENDS };
// Shared by all regions and reset for each. TakeRecords caps the link count at the same limit, so
// it cannot be overrun.
static uint8_t LinkMarks[REGION_LINK_LIMIT];

// The drawing walks a cell's chain to its end: a chain that comes back on itself never ends.
static bool HasLinkLoop(const uint8_t* links, int32_t count) {
    // Follows the chain from every link, but stops at links already settled, so the work grows
    // only with the number of links. With 0 to 2 and 2 to 0, the walk marks both and arrives back
    // at 0 while it is still on the path: a loop.
    for (int32_t i = 0; i < count; i++) LinkMarks[i] = LINK_UNSEEN;
    for (int32_t i = 0; i < count; i++) {
        int32_t link = i;
        while (link != CELL_LINK_END && LinkMarks[link] == LINK_UNSEEN) {
            LinkMarks[link] = LINK_ON_PATH;
            link = PeekUint16(links + link * CELL_LINK_BYTES + 2);
        }
        // Meeting the current path is a loop. Meeting a link marked LINK_ENDS is not, since two
        // chains may share the same tail.
        if (link != CELL_LINK_END && LinkMarks[link] == LINK_ON_PATH) return true;
        // The chain ended, so the same path is walked again to settle its links. Left on the path,
        // they would look like a loop to a later chain that joins them.
        for (link = i; link != CELL_LINK_END && LinkMarks[link] == LINK_ON_PATH;) {
            LinkMarks[link] = LINK_ENDS;
            link = PeekUint16(links + link * CELL_LINK_BYTES + 2);
        }
    }
    return false;
}

static const char* CheckLinks(const uint8_t* links, int32_t count, int32_t objectCount) {
    for (int32_t i = 0; i < count; i++) {
        const int32_t object = PeekUint16(links + i * CELL_LINK_BYTES);
        // Object numbers count the static objects first, then the region's own: with 100 static
        // and 20 region objects, 0 to 119 are valid. StaticObjectCount must therefore be set
        // before any region is checked.
        if (object >= StaticObjectCount + objectCount) return "a link names an object the region does not hold";
        if (!IsLink(PeekUint16(links + i * CELL_LINK_BYTES + 2), count)) return "a link goes on to a link the region does not hold";
    }
    // Comes last because the walk uses the links as indices, which the loop above has just proved
    // to be in range.
    return HasLinkLoop(links, count) ? "a chain of links comes back on itself" : nullptr;
}

static const char* CheckMaskedCells(BYTE_READER cells, int32_t cellCount, int32_t linkCount) {
    // Each group is a mask for 16 cells followed by one link for each marked cell, so its length
    // depends on the mask. The reader is a copy, and the caller's position does not move.
    for (int32_t group = 0; group < cellCount; group += 16) {
        uint16_t mask, link;
        if (!TakeUint16(&cells, &mask)) return "the cell map ends inside a group";
        const int32_t groupCells = cellCount - group < 16 ? cellCount - group : 16;
        // With 36 cells the last group has 4, and the low 12 bits, 0x0fff, must be clear. A bit
        // set there would stand for a cell that does not exist.
        if (groupCells < 16 && (mask & (0xffff >> groupCells))) return "the last group marks cells past the region";
        for (int bit = 0; bit < groupCells; bit++) {
            // The highest bit is the group's first cell; an unmarked cell has no link in the data.
            if (!(mask & (0x8000 >> bit))) continue;
            if (!TakeUint16(&cells, &link)) return "the cell map ends inside a group";
            if (!IsLink(link, linkCount)) return "a cell starts at a link the region does not hold";
        }
    }
    return cells.left ? "the cell map is longer than its cells" : nullptr;
}

static const char* CheckCellMap(const uint8_t* map, int32_t bytes, int32_t linkCount) {
    // Uses the region size of the map being loaded, so ApplyMapHeader has to run first.
    const int32_t cellCount = MapRegionSize * MapRegionSize;
    if (bytes < 1) return "the cell map has no encoding";
    switch (map[0]) {
        case CELL_MAP_EMPTY:
            return bytes == 1 ? nullptr : "an empty cell map has cells";
        case CELL_MAP_LINKS:
            // One encoding byte and two bytes per cell: 36 cells need exactly 73.
            if (bytes != 1 + 2 * cellCount) return "the cell map does not hold one link per cell";
            for (int32_t i = 0; i < cellCount; i++) {
                if (!IsLink(PeekUint16(map + 1 + 2 * i), linkCount)) return "a cell starts at a link the region does not hold";
            }
            return nullptr;
        case CELL_MAP_MASKED:
            return CheckMaskedCells(BYTE_READER{map + 1, size_t(bytes - 1)}, cellCount, linkCount);
        default:
            return "the cell map's encoding is unknown";
    }
}

static const char* CheckObjects(const uint8_t* objects, int32_t count) {
    for (int32_t j = 0; j < count; j++) {
        // The hidden flag shares the number with the model and is taken off before the range test.
        const int32_t model = PeekUint16(objects + j * REGION_OBJECT_BYTES) & ~REGION_OBJECT_HIDDEN;
        if (!IsModelNumber(model)) return "an object names a model past the model table";
    }
    return nullptr;
}

// Takes a count and that many records of a size from the region's bytes.
static bool TakeRecords(BYTE_READER* reader, int32_t limit, int32_t recordBytes, int32_t* count, uint32_t* offset) {
    // The count is checked before it is multiplied, so a negative or huge one never becomes a
    // length. On failure the count may already be written, and the block must not be used.
    if (!TakeInt32(reader, count) || *count < 0 || *count > limit) return false;
    *offset = uint32_t(reader->at - RegionData);
    return SkipBytes(reader, size_t(*count) * size_t(recordBytes));
}

static const char* TakeRegionBlock(BYTE_READER* reader, REGION_BLOCK* block) {
    if (!TakeRecords(reader, REGION_LINK_LIMIT, CELL_LINK_BYTES, &block->linkCount, &block->links))
        return "the links are cut short or more than 20480";
    // The limit here is only the size of the whole buffer; CheckCellMap compares the length with
    // the number of cells.
    if (!TakeRecords(reader, REGION_DATA_BYTES, 1, &block->cellMapBytes, &block->cellMap)) return "the cell map is cut short";
    if (!TakeRecords(reader, REGION_OBJECT_LIMIT, REGION_OBJECT_BYTES, &block->objectCount, &block->objects))
        return "the objects are cut short or more than 8192";
    // All three runs are taken before any is checked, because the links refer to the object count
    // that comes last. The cell map check in turn relies on the link count.
    const char* fault = CheckLinks(RegionData + block->links, block->linkCount, block->objectCount);
    if (!fault) fault = CheckCellMap(RegionData + block->cellMap, block->cellMapBytes, block->linkCount);
    if (!fault) fault = CheckObjects(RegionData + block->objects, block->objectCount);
    return fault;
}

static int TakeRegionBlocks(int32_t bytes, int32_t regionCount) {
    BYTE_READER reader{RegionData, size_t(bytes)};
    for (int32_t region = 0; region < regionCount; region++) {
        if (const char* fault = TakeRegionBlock(&reader, &RegionBlocks[region])) {
            LogLumpFault(READER, "region %d: %s", region, fault);
            return 0;
        }
    }
    // Bytes left over mean that the counts and the lump's size disagree, which refuses the map
    // just as a short lump does.
    if (reader.left == 0) return 1;
    LogLumpFault(READER, "%d bytes follow the last region", int32_t(reader.left));
    return 0;
}

// ---- The lump ------------------------------------------------------------------------------

// Forgets a map whose lump was refused, so that nothing streams from it.
static int RefuseMap() {
    // Returns 0 so that a failing step can end the load with it. RoadTileSize is cleared because
    // ApplyMapHeader may already have set it.
    FreeMapRegions();
    MapRegionCount = 0;
    RoadTileSize = 0;
    return 0;
}

int LoadMapCells(FILE* file, int32_t size) {
    // The header and the count of static objects behind it.
    constexpr int32_t HEAD_BYTES = int32_t(sizeof(MAP_HEADER)) + 4;
    uint8_t head[HEAD_BYTES];
    if (!RegionData) {
        LogLumpFault(READER, "there is no region data buffer");
        return 0;
    }
    if (size < HEAD_BYTES) {
        LogLumpFault(READER, "a lump of %d bytes has no header", size);
        return RefuseMap();
    }
    if (!ReadLumpBytes(file, head, HEAD_BYTES, READER)) return RefuseMap();
    const MAP_HEADER header = UnpackMapHeader(head);
    if (const char* fault = CheckMapHeader(header)) {
        LogLumpFault(READER, "%s", fault);
        return RefuseMap();
    }
    const int32_t statics = PeekInt32(head + sizeof(MAP_HEADER));
    // The product is taken in 64 bits so that a large count cannot wrap round and seem to fit. It
    // also keeps the region bytes worked out below from going negative.
    if (statics < 0 || statics > STATIC_OBJECT_LIMIT || int64_t(statics) * STATIC_OBJECT_BYTES > size - HEAD_BYTES) {
        LogLumpFault(READER, "%d static objects do not fit the lump", statics);
        return RefuseMap();
    }
    const int32_t regionBytes = size - HEAD_BYTES - statics * STATIC_OBJECT_BYTES;
    if (regionBytes > REGION_DATA_BYTES) {
        LogLumpFault(READER, "%d bytes of regions are more than the region data holds", regionBytes);
        return RefuseMap();
    }
    // From here on the globals describe the new map. They are set before the regions are read
    // because the checks use the region size and the static object count.
    ApplyMapHeader(header);
    StaticObjectCount = statics;
    // The static objects come before the regions in the file, so this order of reading has to
    // stay.
    if (!AllocMapRegions() || !ReadStaticObjects(file, statics)) return RefuseMap();
    if (!ReadLumpBytes(file, RegionData, size_t(regionBytes), READER)) return RefuseMap();
    if (!TakeRegionBlocks(regionBytes, header.regionCount)) return RefuseMap();
    // Set only once every region has passed, so a count above zero from this load means checked
    // blocks.
    MapRegionCount = header.regionCount;
    SetLevelLight(header.light[0], header.light[1], header.light[2], header.ambient);
    return 1;
}
