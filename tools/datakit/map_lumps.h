// The bytes of the level file's map lumps: lump 2 (the map header, static objects and packed
// regions) and lump 14 (the visibility block), built from records. Each encoder returns a
// lump's data, without the lump's id and size.
#pragma once

#include <cstdint>
#include <vector>

#include "world/regions.h"
#include "world/view_cells.h"

using LUMP_BYTES = std::vector<uint8_t>;

// Little-endian fields appended to a lump.
void AppendUint8(LUMP_BYTES& out, uint8_t value);
void AppendUint16(LUMP_BYTES& out, uint16_t value);
void AppendInt32(LUMP_BYTES& out, int32_t value);
void AppendUint32(LUMP_BYTES& out, uint32_t value);
void AppendFloat(LUMP_BYTES& out, float value);
void AppendBytes(LUMP_BYTES& out, const LUMP_BYTES& bytes);
// Overwrites a little-endian int32 at offset.
void PatchInt32(LUMP_BYTES& out, size_t offset, int32_t value);

// ---- Lump 2 --------------------------------------------------------------------------------

struct MAP_STATIC_OBJECT {
    uint16_t model;
    float x, y, z;
    int32_t rotation;
};

struct MAP_REGION_OBJECT {
    uint16_t model;
    bool hidden;
    float x, y, z;
    int16_t rotation;
};

struct MAP_CELL_LINK {
    uint16_t object;  // a static object's number, or the static count + the region object's
    uint16_t next;    // CELL_LINK_END ends the chain
};

struct MAP_REGION_SPEC {
    std::vector<MAP_CELL_LINK> links;
    // One first link per cell of the region, row-major (CELL_LINK_END: empty); an empty list
    // leaves every cell empty.
    std::vector<uint16_t> firstLinks;
    CELL_MAP_ENCODING encoding = CELL_MAP_MASKED;
    std::vector<MAP_REGION_OBJECT> objects;
};

struct MAP_LUMP_SPEC {
    MAP_HEADER header;
    std::vector<MAP_STATIC_OBJECT> statics;
    std::vector<MAP_REGION_SPEC> regions;
};

// A header for a map of that many cells in regions of that side: cell size 3000, every region
// counted, a plain daylight.
MAP_HEADER MakeMapHeader(int32_t cellsAcross, int32_t cellsDown, int32_t regionSize);
// The cell map of one region in the encoding asked for (an empty list in any encoding gives the
// empty encoding).
LUMP_BYTES EncodeCellMap(const std::vector<uint16_t>& firstLinks, CELL_MAP_ENCODING encoding);
LUMP_BYTES EncodeRegionBlock(const MAP_REGION_SPEC& region);
LUMP_BYTES EncodeMapLump(const MAP_LUMP_SPEC& spec);

// ---- Lump 14 -------------------------------------------------------------------------------

// A cell's window map: VIEW_WINDOW_CELLS bytes, non-zero visible; an empty map writes the
// entry that makes every cell visible.
using PVS_WINDOW = std::vector<uint8_t>;

// The runs of one window map, laid out so that the decoder covers the window exactly.
LUMP_BYTES EncodePVSRuns(const PVS_WINDOW& window);
// The block for every cell of every region: regions[r][cell], cells row-major in the region.
LUMP_BYTES EncodeVisibilityLump(const std::vector<std::vector<PVS_WINDOW>>& regions);
