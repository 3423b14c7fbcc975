// The level writer: a level file built from lumps, the encoders of the level's own lumps, and
// the writers of a level's side files. Other lumps are added as bytes through AddLump.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "vehicles/cosmetics.h"
#include "world/sidefiles.h"
#include "world/textures.h"

using LUMP_BYTES = std::vector<uint8_t>;

struct LEVEL_WRITER {
    struct LUMP {
        int32_t id;
        LUMP_BYTES bytes;
    };
    std::vector<LUMP> lumps;  // in file order
};

void AddLump(LEVEL_WRITER* level, int32_t id, LUMP_BYTES bytes);
// The file's bytes: the lump count, then each lump's id, size and data.
LUMP_BYTES EncodeLevelFile(const LEVEL_WRITER& level);
// Writes the level file at path (a game path or a host path); 1 on success.
int WriteLevelFile(const LEVEL_WRITER& level, const char* path);

// ---- Lump 0 ----
struct PALETTE_SPEC {
    int16_t slot;
    std::array<uint32_t, 256> colours;  // 0x00RRGGBB
};
// One entry: an 8-bit pair (PAGE_ENTRY_PAIR in flags, pixels of two pages) or a 16-bit page.
struct PAGE_ENTRY_SPEC {
    int16_t flags;
    int16_t id;
    LUMP_BYTES pixels;  // 2 x 65536 bytes for a pair, 131072 for a 16-bit page
};
LUMP_BYTES EncodeTexturePages(const std::vector<PALETTE_SPEC>& palettes, const std::vector<PAGE_ENTRY_SPEC>& pages);
// A pair whose first page is filled with first and second with second; a 16-bit page of texel.
PAGE_ENTRY_SPEC PairEntry(int16_t flags, int16_t id, uint8_t first, uint8_t second);
PAGE_ENTRY_SPEC Page16Entry(int16_t flags, int16_t id, uint16_t texel);

// ---- Lumps 4, 5, 12, 15 ----
LUMP_BYTES EncodeLump4(int32_t records);
LUMP_BYTES EncodeTextureTable(const std::vector<TEXTURE_DETAIL>& records);
TEXTURE_DETAIL TextureRecord(const char* name, uint8_t page, uint8_t u, uint8_t v, uint8_t w, uint8_t h);
LUMP_BYTES EncodeModelNames(const std::vector<std::string>& names);
// Region r names pages[r]; every other region names none.
LUMP_BYTES EncodePageLists(const std::vector<std::vector<uint8_t>>& pages);

// ---- Side files ----
struct PAGE_PALETTE_SPEC {
    int32_t page;
    std::vector<int32_t> slots;
};
LUMP_BYTES EncodePagePalettes(const std::vector<PAGE_PALETTE_SPEC>& entries);
LUMP_BYTES EncodeCosmetics(const CAR_COSMETICS (&records)[COSMETICS_COUNT]);
// The denting tables: vertex lists, shine codes and damage codes, back to back.
LUMP_BYTES EncodeDenting(const uint8_t* vertexLists, const uint8_t* shineCodes, const uint8_t* damageCodes);
// The cells of the window in front of each heading, and the 3 x 3 cells round the camera.
VIEW_SPAN_TABLE BuildFrustumTable();
LUMP_BYTES EncodeFrustumTable(const VIEW_SPAN_TABLE& table);
int WriteBytesFile(const char* path, const LUMP_BYTES& bytes);
