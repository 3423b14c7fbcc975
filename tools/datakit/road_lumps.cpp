/*
 * Turns road grids and road records into the byte layout of the level's road lumps. The two grid
 * lumps share one path: a whole grid is cut into square region tiles, and each tile is then
 * run-length encoded behind a table of offsets. The other lumps are a record count followed by the
 * records, written field by field so that the layout follows the append calls, not the structs in
 * memory. The functions share no state, and each returns a fresh buffer.
 */
#include "datakit/road_lumps.h"

// ---- Lumps 7 and 11 ------------------------------------------------------------------------

// Runs of equal values, each as {count, value} by the append functions given.
template <typename T, typename COUNT_WRITER, typename VALUE_WRITER>
static void AppendRuns(LUMP_BYTES& out, const std::vector<T>& cells, int64_t longestRun, COUNT_WRITER appendCount,
                       VALUE_WRITER appendValue) {
    // The step is the run just written, at least 1, so the loop ends; an empty list writes
    // nothing. A run longer than longestRun is split: 70000 equal cells with a limit of 65535
    // become {65535, value} and {4465, value}.
    for (size_t i = 0; i < cells.size();) {
        size_t run = 1;
        while (i + run < cells.size() && cells[i + run] == cells[i] && int64_t(run) < longestRun) run++;
        appendCount(out, run);
        appendValue(out, cells[i]);
        i += run;
    }
}

// Writes width and height, then a block made of a zeroed head, one offset per region and the runs
// of each region.
template <typename T, typename COUNT_WRITER, typename VALUE_WRITER>
static LUMP_BYTES EncodeGridLump(int32_t width, int32_t height, const std::vector<std::vector<T>>& regions,
                                 int64_t longestRun, COUNT_WRITER appendCount, VALUE_WRITER appendValue) {
    LUMP_BYTES out;
    AppendInt32(out, width);
    AppendInt32(out, height);
    // The block is built apart from the two sizes because the offsets count from its own start,
    // head included, not from the start of the lump.
    LUMP_BYTES block(ROAD_BLOCK_HEAD_BYTES, 0);
    const size_t offsets = block.size();
    // Every region starts as having no data, so the empty ones skipped below need no further
    // write.
    for (size_t r = 0; r < regions.size(); r++) AppendInt32(block, ROAD_REGION_NO_DATA);
    for (size_t r = 0; r < regions.size(); r++) {
        if (regions[r].empty()) continue;
        // The offset has to be patched before the runs are appended, while the block's size is
        // still the place where this region begins.
        PatchInt32(block, offsets + 4 * r, int32_t(block.size()));
        AppendRuns(block, regions[r], longestRun, appendCount, appendValue);
    }
    AppendBytes(out, block);
    return out;
}

LUMP_BYTES EncodeRoadIdLump(int32_t width, int32_t height, const std::vector<ROAD_ID_TILE>& regions) {
    // The limit matches the 16-bit count; a longer run would be cut short by the cast.
    return EncodeGridLump(
        width, height, regions, 0xffff, [](LUMP_BYTES& out, size_t run) { AppendUint16(out, uint16_t(run)); },
        [](LUMP_BYTES& out, uint16_t id) { AppendUint16(out, id); });
}

LUMP_BYTES EncodeCellInfoLump(int32_t width, int32_t height, const std::vector<CELL_INFO_TILE>& regions) {
    return EncodeGridLump(
        width, height, regions, INT32_MAX, [](LUMP_BYTES& out, size_t run) { AppendInt32(out, int32_t(run)); },
        [](LUMP_BYTES& out, uint32_t info) { AppendUint32(out, info); });
}

// With tiles of 4 and 3 regions across, the cell at row 5, column 9 is in region column 2, row 1:
// tile 2 + 1 * 3 = 5, index 1 * 4 + 1 = 5. The cells must number at least width * height.
template <typename T>
static std::vector<std::vector<T>> SplitGrid(const ROAD_GRID_SPEC& grid, const std::vector<T>& cells, T outside) {
    const int32_t t = grid.tileSize;
    // Tiles start full size and filled with the outside value, so a region wholly past the grid's
    // edge is still encoded as runs, not as having no data.
    std::vector<std::vector<T>> tiles(size_t(grid.regionsAcross * grid.regionsDown), std::vector<T>(size_t(t * t), outside));
    for (int32_t r = 0; r < grid.height; r++) {
        for (int32_t c = 0; c < grid.width; c++) {
            const int32_t rx = c / t, rz = r / t;
            // Cells beyond the last region are dropped.
            if (rx >= grid.regionsAcross || rz >= grid.regionsDown) continue;
            tiles[size_t(rx + rz * grid.regionsAcross)][size_t((r % t) * t + c % t)] = cells[size_t(r * grid.width + c)];
        }
    }
    return tiles;
}

std::vector<ROAD_ID_TILE> CutRoadIdTiles(const ROAD_GRID_SPEC& grid) { return SplitGrid(grid, grid.ids, ROAD_ID_NONE); }
std::vector<CELL_INFO_TILE> CutCellInfoTiles(const ROAD_GRID_SPEC& grid) { return SplitGrid(grid, grid.info, uint32_t(0)); }

// ---- Tables --------------------------------------------------------------------------------

template <typename T, typename WRITER>
static LUMP_BYTES EncodeTable(const std::vector<T>& records, WRITER append) {
    LUMP_BYTES out;
    AppendInt32(out, int32_t(records.size()));
    for (const T& record : records) append(out, record);
    return out;
}

static void AppendZeros(LUMP_BYTES& out, size_t count) { out.insert(out.end(), count, 0); }

LUMP_BYTES EncodeRoadsLump(const std::vector<ROAD_INFO>& roads) {
    return EncodeTable(roads, [](LUMP_BYTES& out, const ROAD_INFO& road) {
        AppendUint16(out, uint16_t(road.unused0));
        // The cast keeps the low 16 bits, so -1 is stored as 0xffff.
        AppendUint16(out, uint16_t(road.junctions[0]));
        AppendUint16(out, uint16_t(road.junctions[1]));
        AppendUint8(out, road.laneCount);
        AppendUint8(out, road.laneDirections);
        AppendUint16(out, uint16_t(road.length));
        // Unused fields are written as zeros whatever the record holds, at their full size so that
        // the fields after them keep their places.
        AppendZeros(out, sizeof road.unused10);
        AppendUint8(out, road.flags);
        AppendUint8(out, road.oneWay);
        AppendZeros(out, sizeof road.unused62);
    });
}

LUMP_BYTES EncodeJunctionsLump(const std::vector<JUNCTION>& junctions) {
    return EncodeTable(junctions, [](LUMP_BYTES& out, const JUNCTION& junction) {
        AppendUint16(out, uint16_t(junction.unused0));
        AppendUint8(out, junction.lights);
        AppendUint8(out, junction.twoArms);
        AppendZeros(out, sizeof junction.unused4);
        for (const JUNCTION_ARM& arm : junction.arms) {
            AppendUint16(out, uint16_t(arm.unused0));
            AppendUint16(out, uint16_t(arm.road));
            AppendUint16(out, arm.exitCode);
            AppendUint16(out, uint16_t(arm.unused6));
        }
        AppendZeros(out, sizeof junction.unused40);
    });
}

LUMP_BYTES EncodeRoadBoundsLump(const std::vector<ROAD_BOUNDS>& bounds) {
    return EncodeTable(bounds, [](LUMP_BYTES& out, const ROAD_BOUNDS& b) {
        for (int32_t value : {b.x0, b.z0, b.x1, b.z1}) AppendInt32(out, value);
        AppendUint8(out, b.axis);
        AppendZeros(out, sizeof b.padding);
    });
}

LUMP_BYTES EncodeJunctionPositionsLump(const std::vector<JUNCTION_POSITION>& positions) {
    return EncodeTable(positions, [](LUMP_BYTES& out, const JUNCTION_POSITION& p) {
        AppendInt32(out, p.x);
        AppendInt32(out, p.negatedZ);
    });
}

// ---- Lump 10 -------------------------------------------------------------------------------

static void AppendGroundPolygon(LUMP_BYTES& out, const GROUND_POLYGON& polygon) {
    // All corners are written whatever cornerCount says; the count itself comes last.
    for (const INT_POINT& corner : polygon.corners) {
        AppendInt32(out, corner.x);
        AppendInt32(out, corner.y);
    }
    for (float k : {polygon.k1, polygon.ny, polygon.k2, polygon.k3}) AppendFloat(out, k);
    AppendInt32(out, polygon.cornerCount);
}

LUMP_BYTES EncodeGroundPatchLump(const std::vector<GROUND_PATCH_SPEC>& patches) {
    // Patches vary in length with their polygons, so one can be found only by walking those before
    // it.
    return EncodeTable(patches, [](LUMP_BYTES& out, const GROUND_PATCH_SPEC& patch) {
        AppendUint16(out, uint16_t(patch.id));
        AppendZeros(out, 4);
        // The count has 16 bits, so a patch can hold at most 65535 polygons.
        AppendUint16(out, uint16_t(patch.polygons.size()));
        for (const GROUND_POLYGON& polygon : patch.polygons) AppendGroundPolygon(out, polygon);
    });
}
