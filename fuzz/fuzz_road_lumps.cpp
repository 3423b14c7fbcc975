// Arbitrary bytes handed to the map and road lumps' readers through a scratch file: the first
// byte chooses the reader, the rest is the lump. A lump the reader accepts must have been read
// to its end, and is then used the way the game uses it (regions streamed, windows decoded,
// tiles unpacked and read, ground heights asked), so a check that let something through shows.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "Engine/3dfx/screen.h"
#include "host/files.h"
#include "scratch.h"
#include "vehicles/ground.h"
#include "world/level.h"
#include "world/regions.h"
#include "world/roadbits.h"
#include "world/view_cells.h"

static const LUMP_READER Readers[] = {LoadMapCells, LoadVisibility, LoadRoadIds,    LoadCellInfo,         LoadRoads,
                                      LoadJunctions, LoadGroundPatches, LoadRoadBounds, LoadJunctionPositions};
constexpr int READER_COUNT = sizeof Readers / sizeof Readers[0];

// A 2 x 2 map of 4-cell regions, its road grid of 16 x 16 cells, so that lumps that depend on
// the map have one to work in.
static void SetSmallMap() {
    MapCellsAcross = MapCellsDown = 8;
    MapRegionSize = 4;
    MapRegionsAcross = MapRegionsDown = 2;
    MapRegionCount = 4;
    MapHalfWidth = MapHalfDepth = 12000;
    RoadTileSize = 8;
    RoadGridWidth = RoadGridHeight = 16;
    RoadHalfWidth = RoadHalfDepth = 12000;
}

static int Feed(int reader, const uint8_t* data, size_t size) {
    FILE* file = std::fopen("lump.bin", "wb");
    if (!file) std::abort();
    if (size) std::fwrite(data, size, 1, file);
    std::fclose(file);
    file = std::fopen("lump.bin", "rb");
    if (!file) std::abort();
    const int result = Readers[reader](file, int32_t(size));
    if (result && std::ftell(file) != long(size)) std::abort();
    std::fclose(file);
    return result;
}

// With patches just read, every cell of the tiles names one, in every quarter turn.
static void PointCellsAtPatches() {
    for (int slot = 0; slot < ROAD_TILE_SLOTS; slot++) {
        for (int32_t i = 0; i < RoadTileSize * RoadTileSize; i++)
            CellInfoTiles[slot][i] = uint32_t(i & 3) << CELL_INFO_TURN_SHIFT | uint32_t((i * 17 + slot) & 1023) << 16 | uint32_t(i);
    }
}

static void AskTheGrid(bool patches) {
    for (int region = 0; region < 5; region++) LoadRoadTiles(region, region & 3);
    if (patches) PointCellsAtPatches();
    for (int32_t z = -13000; z <= 13000; z += 700) {
        for (int32_t x = -13000; x <= 13000; x += 700) {
            const int32_t point[3] = {x, 0, z};
            int32_t normal[3], ground[3];
            GetRoadAtPosition(x, z);
            GetJunctionDistances(x, z, uint8_t(x & 3));
            GetLaneDirectionAt(float(x), float(z));
            FindRoadAlongAxis(x, z, z & 1);
            GetGroundHeightInt(point);
            GetGroundHeightAndNormal(point, normal, ground);
        }
    }
    ClassifyRoads();
    BuildRoadLanes();
    ClassifyJunctions();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    EnterScratchDirectory("LEVELS");
    static bool started;
    if (!started) {
        AllocRegionData();
        InvCellSize = 1.0f / 3000.0f;
        started = true;
    }
    AllocRoadTiles();
    SetSmallMap();
    const int reader = data[0] % READER_COUNT;
    if (!Feed(reader, data + 1, size - 1)) return 0;
    if (reader == 0) {
        InitMapRegions();
        for (int region = 0; region < MapRegionCount; region++) LoadRegion(region, region & 3);
        return 0;
    }
    if (reader == 1) {
        uint8_t window[PVS_WINDOW_BYTES];
        for (int region = -1; region <= MapRegionCount; region++)
            for (int cell = 0; cell < 17; cell++) DecodeCellPVS(region, cell, window);
        return 0;
    }
    SetSmallMap();
    AskTheGrid(Readers[reader] == LoadGroundPatches);
    return 0;
}
