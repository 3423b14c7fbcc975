/*
 * Paints the city's plan as a paletted 8-bit bitmap and writes one such file for each city style.
 * The pixels come from the global CityPlan, looked up cell by cell as palette entries, and the
 * headers and palette go in front of them. Encoding draws whatever plan was built last, so the
 * writer selects a style, rebuilds the plan and only then encodes, and at the end puts the
 * caller's style and plan back.
 */
#include "datakit/city_map.h"

#include "datakit/city_styles.h"

#include <string>

#include "datakit/city_plan.h"
#include "interface/overmap.h"

struct MAP_RGB {
    uint8_t r, g, b;
};

// In the order of the map colours, CITY_MAP_BLACK first.
static const MAP_RGB MapColours[CITY_MAP_COLOURS] = {
    {0, 0, 0},       // black
    {70, 70, 78},    // road
    {92, 92, 100},   // junction
    {160, 160, 155}, // pavement
    {150, 105, 80},  // building
    {70, 140, 65},   // park
    {190, 180, 150}, // square
    {125, 120, 110}, // quay
    {40, 85, 165},   // sea
    {100, 130, 75},  // open ground
    {55, 75, 50},    // outside
};

static uint8_t ColourOfGround(uint8_t ground) {
    // In the order of the ground kinds, CITY_GROUND_OPEN first.
    static const uint8_t colours[CITY_GROUND_KINDS] = {
        CITY_MAP_OPEN, CITY_MAP_ROAD,   CITY_MAP_JUNCTION, CITY_MAP_PAVEMENT, CITY_MAP_BUILDING,
        CITY_MAP_PARK, CITY_MAP_SQUARE, CITY_MAP_QUAY,     CITY_MAP_SEA,
    };
    // A ground value past the known kinds is drawn as outside instead of reading beyond the table.
    return ground < CITY_GROUND_KINDS ? colours[ground] : uint8_t(CITY_MAP_OUTSIDE);
}

// Low byte first: the width 834 as four bytes becomes 66, 3, 0, 0.
static void AppendLittle(LUMP_BYTES& bytes, uint32_t value, int count) {
    for (int i = 0; i < count; i++) bytes.push_back(uint8_t(value >> (8 * i)));
}

// The file header takes 14 bytes, the info header 40 and the palette 256 * 4, together 1078;
// OVERHEAD_MAP_PIXELS_AT has to agree with that sum.
static void AppendHeaders(LUMP_BYTES& bytes, uint32_t pixelBytes) {
    bytes.push_back('B');
    bytes.push_back('M');
    AppendLittle(bytes, OVERHEAD_MAP_PIXELS_AT + pixelBytes, 4);
    AppendLittle(bytes, 0, 4);
    AppendLittle(bytes, OVERHEAD_MAP_PIXELS_AT, 4);
    AppendLittle(bytes, 40, 4);
    AppendLittle(bytes, CITY_OVERHEAD_MAP_WIDTH, 4);
    AppendLittle(bytes, CITY_OVERHEAD_MAP_HEIGHT, 4);
    AppendLittle(bytes, 1, 2);  // planes
    AppendLittle(bytes, 8, 2);  // bits per pixel
    AppendLittle(bytes, 0, 4);  // no compression
    AppendLittle(bytes, pixelBytes, 4);
    AppendLittle(bytes, 2835, 4);
    AppendLittle(bytes, 2835, 4);
    AppendLittle(bytes, 256, 4);
    AppendLittle(bytes, 0, 4);
    for (int i = 0; i < 256; i++) {
        const MAP_RGB c = i < CITY_MAP_COLOURS ? MapColours[i] : MAP_RGB{0, 0, 0};
        // Palette entries are stored blue first, with a zero fourth byte.
        bytes.insert(bytes.end(), {c.b, c.g, c.r, 0});
    }
}

// Each cell lands where the game's radar looks for it; the water runs on south of the grid.
static LUMP_BYTES PaintCityMap() {
    LUMP_BYTES pixels(size_t(CITY_OVERHEAD_MAP_WIDTH * CITY_OVERHEAD_MAP_HEIGHT), CITY_MAP_OUTSIDE);
    // Only the row is used: the sea starts one pixel row below the grid's last row.
    const MAP_CELL south = GetOverheadMapCell(0, CityCellCentreZ(CITY_GRID_HEIGHT - 1), CITY_OVERHEAD_MAP_WIDTH,
                                              CITY_OVERHEAD_MAP_HEIGHT);
    for (int32_t row = south.row + 1; row < CITY_OVERHEAD_MAP_HEIGHT; row++)
        for (int32_t column = 0; column < CITY_OVERHEAD_MAP_WIDTH; column++)
            pixels[size_t(row * CITY_OVERHEAD_MAP_WIDTH + column)] = CITY_MAP_SEA;
    for (int row = 0; row < CITY_GRID_HEIGHT; row++) {
        for (int column = 0; column < CITY_GRID_WIDTH; column++) {
            const MAP_CELL at = GetOverheadMapCell(CityCellCentreX(column), CityCellCentreZ(row), CITY_OVERHEAD_MAP_WIDTH,
                                                   CITY_OVERHEAD_MAP_HEIGHT);
            // No bounds check here, so each grid cell has to map inside the bitmap.
            pixels[size_t(at.row * CITY_OVERHEAD_MAP_WIDTH + at.column)] = ColourOfGround(CityPlan.cells[row][column].ground);
        }
    }
    return pixels;
}

LUMP_BYTES EncodeCityOverheadMap() {
    const LUMP_BYTES pixels = PaintCityMap();
    LUMP_BYTES bytes;
    AppendHeaders(bytes, uint32_t(pixels.size()));
    bytes.insert(bytes.end(), pixels.begin(), pixels.end());
    return bytes;
}

int WriteCityOverheadMap(const char* outDir) {
    const CITY_STYLE* kept = CurrentCityStyle;
    int written = 1;
    for (const CITY_STYLE& style : CityStyles) {
        CurrentCityStyle = &style;
        BuildCityPlanOfStyle();
        // One failed write clears the result, yet the remaining styles are still written.
        written &= WriteBytesFile((std::string(outDir) + "/" + style.overheadMap).c_str(), EncodeCityOverheadMap());
    }
    CurrentCityStyle = kept;
    BuildCityPlanOfStyle();
    return written;
}
