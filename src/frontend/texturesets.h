// Texture sets ("TSD " files): palettes for PaletteTable and 256 x 256 8-bit pages with their
// named rectangles, which become the texture table FindTexture searches.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr char TSD_MAGIC[4] = {'T', 'S', 'D', ' '};
constexpr int TSD_PAGE_SIZE = 256;
constexpr int TSD_PAGE_BYTES = TSD_PAGE_SIZE * TSD_PAGE_SIZE;
constexpr int TSD_FILE_HEADER_BYTES = 16;
constexpr int TSD_PALETTE_BYTES = 1024;
constexpr int TSD_PAGE_SPARE_BYTES = 2;  // before each page record of a version above 1.0
constexpr const char* FRONT_END_TEXTURE_SET = "DATA\\FRONTEND.TSD";

// The start of a page record; both offsets count from the start of this header, and size
// covers the header and its data.
struct TSD_PAGE_HEADER {
    uint32_t size;
    uint32_t rectOffset;
    uint32_t pixelOffset;
    int16_t rectCount;
    uint8_t unused[6];
};
static_assert(sizeof(TSD_PAGE_HEADER) == 20);
static_assert(offsetof(TSD_PAGE_HEADER, rectCount) == 12);

struct TSD_RECT {
    uint8_t unused[4];
    uint8_t x, y, w;
    uint8_t unused2;
    uint8_t h;
    uint8_t unused3;
    int16_t nameIndex;  // the n-th string of the page's name block
};
static_assert(sizeof(TSD_RECT) == 12);
static_assert(offsetof(TSD_RECT, x) == 4 && offsetof(TSD_RECT, h) == 8 && offsetof(TSD_RECT, nameIndex) == 10);

// 1 when the set is in place; 0, with the reason logged and nothing installed, when the file is
// missing or damaged.
int LoadTextureSet(const char* path);
// Releases the pages' memory and the texture table.
void FreeTextureSet();
