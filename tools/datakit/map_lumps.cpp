/*
 * Turns records of a level's map into little-endian byte lists, each encoder growing its result
 * with the small append helpers. The map lump is written front to back: header, static objects,
 * then one block per region with its links, cell map and objects. The visibility lump reserves
 * zeroed offset tables and patches them as it reaches each region's and cell's data, because
 * packed windows differ in length. No state is kept between calls.
 */
#include "datakit/map_lumps.h"

#include <bit>

void AppendUint8(LUMP_BYTES& out, uint8_t value) { out.push_back(value); }
void AppendUint16(LUMP_BYTES& out, uint16_t value) {
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}
void AppendUint32(LUMP_BYTES& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(uint8_t(value >> shift));
}
void AppendInt32(LUMP_BYTES& out, int32_t value) { AppendUint32(out, uint32_t(value)); }
void AppendFloat(LUMP_BYTES& out, float value) { AppendUint32(out, std::bit_cast<uint32_t>(value)); }
void AppendBytes(LUMP_BYTES& out, const LUMP_BYTES& bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }
// The four bytes from offset must already be in out: this overwrites and does not grow the list,
// so callers append a zero first.
void PatchInt32(LUMP_BYTES& out, size_t offset, int32_t value) {
    for (int b = 0; b < 4; b++) out[offset + b] = uint8_t(uint32_t(value) >> (8 * b));
}

// ---- Lump 2 --------------------------------------------------------------------------------

MAP_HEADER MakeMapHeader(int32_t cellsAcross, int32_t cellsDown, int32_t regionSize) {
    MAP_HEADER header{};
    header.cellsAcross = cellsAcross;
    header.cellsDown = cellsDown;
    header.cellSize = MAP_CELL_SIZE;
    header.regionSize = regionSize;
    // Integer division counts whole regions only: 100 by 64 cells in regions of 32 gives 3 * 2 =
    // 6. regionSize must not be zero.
    header.regionCount = (cellsAcross / regionSize) * (cellsDown / regionSize);
    header.ambient = 0.5f;
    header.light[0] = 0.0f;
    header.light[1] = -1.0f;
    header.light[2] = 0.0f;
    return header;
}

static void AppendMapHeader(LUMP_BYTES& out, const MAP_HEADER& h) {
    for (int32_t word : {h.cellsAcross, h.cellsDown, h.cellSize, h.regionCount, h.regionSize, h.unused[0], h.unused[1]})
        AppendInt32(out, word);
    AppendFloat(out, h.ambient);
    for (float component : h.light) AppendFloat(out, component);
}

static void AppendMaskedCells(LUMP_BYTES& out, const std::vector<uint16_t>& firstLinks) {
    for (size_t group = 0; group < firstLinks.size(); group += 16) {
        uint16_t mask = 0;
        LUMP_BYTES links;
        for (size_t bit = 0; bit < 16 && group + bit < firstLinks.size(); bit++) {
            if (firstLinks[group + bit] == CELL_LINK_END) continue;
            // The first cell of a group is the top bit: links in cells 0 and 3 give the mask
            // 0x9000, followed by two links. Bits past the end of a short last group stay clear.
            mask |= uint16_t(0x8000 >> bit);
            AppendUint16(links, firstLinks[group + bit]);
        }
        AppendUint16(out, mask);
        AppendBytes(out, links);
    }
}

LUMP_BYTES EncodeCellMap(const std::vector<uint16_t>& firstLinks, CELL_MAP_ENCODING encoding) {
    LUMP_BYTES out;
    if (firstLinks.empty()) encoding = CELL_MAP_EMPTY;
    AppendUint8(out, encoding);
    if (encoding == CELL_MAP_LINKS) {
        for (uint16_t link : firstLinks) AppendUint16(out, link);
    } else if (encoding == CELL_MAP_MASKED) {
        AppendMaskedCells(out, firstLinks);
    }
    return out;
}

LUMP_BYTES EncodeRegionBlock(const MAP_REGION_SPEC& region) {
    LUMP_BYTES out;
    AppendInt32(out, int32_t(region.links.size()));
    for (const MAP_CELL_LINK& link : region.links) {
        AppendUint16(out, link.object);
        AppendUint16(out, link.next);
    }
    const LUMP_BYTES cells = EncodeCellMap(region.firstLinks, region.encoding);
    AppendInt32(out, int32_t(cells.size()));
    AppendBytes(out, cells);
    AppendInt32(out, int32_t(region.objects.size()));
    for (const MAP_REGION_OBJECT& object : region.objects) {
        // The hidden flag shares the word with the model number, so the number must leave that bit
        // free.
        AppendUint16(out, uint16_t(object.model | (object.hidden ? REGION_OBJECT_HIDDEN : 0)));
        AppendUint16(out, 0);
        AppendFloat(out, object.x);
        AppendFloat(out, object.y);
        AppendFloat(out, object.z);
        AppendUint16(out, uint16_t(object.rotation));
        AppendUint16(out, 0);
    }
    return out;
}

LUMP_BYTES EncodeMapLump(const MAP_LUMP_SPEC& spec) {
    LUMP_BYTES out;
    AppendMapHeader(out, spec.header);
    AppendInt32(out, int32_t(spec.statics.size()));
    for (const MAP_STATIC_OBJECT& object : spec.statics) {
        AppendUint16(out, 0);
        AppendUint16(out, object.model);
        AppendFloat(out, object.x);
        AppendFloat(out, object.y);
        AppendFloat(out, object.z);
        AppendInt32(out, object.rotation);
    }
    // No region count is written here. The lump carries header.regionCount alone, so spec.regions
    // has to hold that many blocks.
    for (const MAP_REGION_SPEC& region : spec.regions) AppendBytes(out, EncodeRegionBlock(region));
    return out;
}

// ---- Lump 14 -------------------------------------------------------------------------------

// The window's cell at index, the padding cell past the window counting as hidden.
static bool IsWindowCellSet(const PVS_WINDOW& window, int32_t index) {
    return index < VIEW_WINDOW_CELLS && window[size_t(index)] != 0;
}

static bool IsFullByte(const PVS_WINDOW& window, int32_t at) {
    if (at + 8 > PVS_WINDOW_BYTES) return false;
    for (int32_t i = at; i < at + 8; i++) {
        if (!IsWindowCellSet(window, i)) return false;
    }
    return true;
}

// Alternates a count of all-visible bytes with a counted stretch of bit bytes until
// PVS_WINDOW_BYTES cells are covered. Sixteen visible cells, then eight with only the first and
// third set, begin with 2, a bit byte count and 0x05. A count stops at 255, and a longer stretch
// goes on after a zero count of the other kind. The window must hold VIEW_WINDOW_CELLS bytes;
// EncodeVisibilityLump keeps empty ones away.
LUMP_BYTES EncodePVSRuns(const PVS_WINDOW& window) {
    LUMP_BYTES out;
    int32_t at = 0;
    while (at < PVS_WINDOW_BYTES) {
        uint8_t fullBytes = 0;
        while (fullBytes < 255 && IsFullByte(window, at)) fullBytes++, at += 8;
        AppendUint8(out, fullBytes);
        if (at >= PVS_WINDOW_BYTES) break;
        const size_t countAt = out.size();
        AppendUint8(out, 0);
        uint8_t bitBytes = 0;
        while (bitBytes < 255 && at < PVS_WINDOW_BYTES && !IsFullByte(window, at)) {
            uint8_t bits = 0;
            for (int bit = 0; bit < 8 && at < PVS_WINDOW_BYTES; bit++, at++) bits |= uint8_t(IsWindowCellSet(window, at) << bit);
            AppendUint8(out, bits);
            bitBytes++;
        }
        out[countAt] = bitBytes;
    }
    return out;
}

LUMP_BYTES EncodeVisibilityLump(const std::vector<std::vector<PVS_WINDOW>>& regions) {
    LUMP_BYTES out(PVS_BLOCK_HEAD_BYTES, 0);
    const size_t offsets = out.size();
    for (size_t r = 0; r < regions.size(); r++) AppendInt32(out, 0);
    for (size_t r = 0; r < regions.size(); r++) {
        const size_t table = out.size();
        PatchInt32(out, offsets + 4 * r, int32_t(table));
        for (size_t cell = 0; cell < regions[r].size(); cell++) AppendInt32(out, 0);
        for (size_t cell = 0; cell < regions[r].size(); cell++) {
            if (regions[r][cell].empty()) continue;
            // Cell offsets count from the region's own table, region offsets from the start of the
            // lump. In a region of three cells the table takes 12 bytes, so the first runs sit at
            // 12 and a zero left in place can only mean an empty window.
            PatchInt32(out, table + 4 * cell, int32_t(out.size() - table));
            AppendBytes(out, EncodePVSRuns(regions[r][cell]));
        }
    }
    return out;
}
