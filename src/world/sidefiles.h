// The side files of a level: page palettes, car cosmetics and denting, the view frustum table.
#pragma once

#include <cstdint>

// The palettes an 8-bit texture page is drawn with where 8-bit pages are converted in advance.
struct PAGE_PALETTES {
    int32_t page;
    int32_t* slots;  // count palette slots of PaletteTable
    int32_t count;
};
extern PAGE_PALETTES* PagePalettes;
extern int32_t PagePaletteCount;

// The map cells in view from a camera's cell, one run per row of a 31 x 31 window centred on it.
constexpr int VIEW_SPAN_SIDE = 31;
constexpr int VIEW_HEADING_COUNT = 256;  // 16 twelve-bit headings each
struct VIEW_SPAN_RUN {
    int16_t first;  // column of the run, -1 when the row is empty
    int16_t count;
};
struct VIEW_SPANS {
    int16_t firstRow;  // -1 when no row has cells
    int16_t rowCount;
    VIEW_SPAN_RUN rows[VIEW_SPAN_SIDE];
};
static_assert(sizeof(VIEW_SPANS) == 128);
struct VIEW_SPAN_TABLE {
    VIEW_SPANS headings[VIEW_HEADING_COUNT];
};
// "FRUSTRUM.DAT": an unused int32, then the table.
constexpr int32_t FRUSTUM_FILE_BYTES = 4 + int32_t(sizeof(VIEW_SPAN_TABLE));
static_assert(FRUSTUM_FILE_BYTES == 32772);
extern VIEW_SPAN_TABLE FrustumSpanTable;

constexpr int32_t COSMETICS_FILE_BYTES = 4368;

// The side files of each city, by CurrentCity.
extern const char* const CosmeticsFileNames[7];
const char* DentingFileName(int32_t city);

void FreePagePalettes();
// A file that does not open leaves no table; a damaged one is logged and leaves none either.
void LoadPagePalettes(const char* name);
// Registers an 8-bit page with each palette listed for it (palette 1 when none is); the count.
int UploadPagePalettes(int page, const uint8_t* pixels);
void LoadCosmeticsAndDenting();
// 0 when read; -1 when missing or damaged, logged, and the table is left as it was.
int LoadFrustumTable();
// 1 when every run of the table lies inside the window.
int CheckViewSpans(const VIEW_SPAN_TABLE* table);
