// The bytes of the level file's road lumps: 7 (road ids), 8 (roads), 9 (junctions), 10 (ground
// patches), 11 (cell info), 16 (road rectangles) and 17 (junction positions), built from the
// records the game reads. Each encoder returns a lump's data, without the lump's id and size.
#pragma once

#include <cstdint>
#include <vector>

#include "datakit/map_lumps.h"
#include "world/roadbits.h"

// A whole road grid, cell (column c, row r) at index r x width + c, rows from the +z edge, cut
// into the road regions of a map: tileSize cells a side, regionsAcross x regionsDown of them.
struct ROAD_GRID_SPEC {
    int32_t width, height;
    int32_t tileSize;
    int32_t regionsAcross, regionsDown;
    std::vector<uint16_t> ids;
    std::vector<uint32_t> info;
};

// One road region's cells, row-major; an empty list writes the region as having no data.
using ROAD_ID_TILE = std::vector<uint16_t>;
using CELL_INFO_TILE = std::vector<uint32_t>;

LUMP_BYTES EncodeRoadIdLump(int32_t width, int32_t height, const std::vector<ROAD_ID_TILE>& regions);
LUMP_BYTES EncodeCellInfoLump(int32_t width, int32_t height, const std::vector<CELL_INFO_TILE>& regions);
// The grid's tiles in road-region order; cells past the grid's edge are no road and no info.
std::vector<ROAD_ID_TILE> CutRoadIdTiles(const ROAD_GRID_SPEC& grid);
std::vector<CELL_INFO_TILE> CutCellInfoTiles(const ROAD_GRID_SPEC& grid);

LUMP_BYTES EncodeRoadsLump(const std::vector<ROAD_INFO>& roads);
LUMP_BYTES EncodeJunctionsLump(const std::vector<JUNCTION>& junctions);
LUMP_BYTES EncodeRoadBoundsLump(const std::vector<ROAD_BOUNDS>& bounds);
LUMP_BYTES EncodeJunctionPositionsLump(const std::vector<JUNCTION_POSITION>& positions);

struct GROUND_PATCH_SPEC {
    int16_t id;
    std::vector<GROUND_POLYGON> polygons;
};
LUMP_BYTES EncodeGroundPatchLump(const std::vector<GROUND_PATCH_SPEC>& patches);
