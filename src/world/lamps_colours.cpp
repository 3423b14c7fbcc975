// Lamp and billboard models recoloured for day and night, and the colour ranges of the object
// palette that rotate while the lamps are on.
#include <array>

#include "Engine/3dfx/model.h"
#include "Engine/3dfx/texture_cache.h"
#include "frontend/config.h"
#include "frontend/gvars.h"
#include "interface/pause.h"
#include "world/lamps.h"
#include "world/map.h"
#include "world/mapdraw.h"
#include "world/models.h"

// Recolours lamp and billboard models in place for day or night, and separately turns ranges of
// the object palette. Both recolouring paths find models by name, step through polygon records of
// varying size with PolygonSizeTable and overwrite the stored colours, so a later call with the
// other night value replaces them. CyclePalettes goes through this table and moves each range that
// is due on by one entry per call.
const std::array<PALETTE_CYCLE, PALETTE_CYCLE_COUNT> PaletteCycles = {{
    {1, 7, 1},      {8, 11, 7},     {12, 13, 7},    {14, 15, 7},   {16, 31, 1},   {32, 47, 1},
    {48, 55, 3},    {56, 63, 3},    {64, 71, 3},    {72, 79, 3},   {80, 95, 1},   {96, 103, 3},
    {104, 111, 3},  {112, 119, 3},  {120, 127, 3},  {0, 0, 0},
}};

namespace {

constexpr const char* LampModelNames[] = {"LAMP", "LAMP2", "LAMP3", "DLAMP", "DLAMP2"};
constexpr const char* BillboardModelNames[] = {"BILBRD1", "BILBRD2", "BILBRD3", "BILBRD4",
                                               "BILBRD5", "BILBRD6", "BILBRD7"};
constexpr uint8_t POLY_FLAT_TRIANGLE = 0, POLY_FLAT_QUAD = 1;
constexpr uint8_t POLY_LIT_FLAT_TRIANGLE = 16, POLY_LIT_FLAT_QUAD = 17;
constexpr uint8_t POLY_TEXTURED_GOURAUD_QUAD = 7;

// The colour's place is looked up from the new type, not the one the record had before.
void SetFaceColour(uint8_t* polygon, uint8_t type, const float colour[3]) {
    polygon[0] = type;
    float* face = PolygonFloats(polygon, LayoutOfType(type).colour);
    for (int i = 0; i < 3; i++) face[i] = colour[i];
}

// Flat polygons take the colour and lose their lighting.
void ColourLampModel(MODEL* model, const float colour[3]) {
    uint8_t* polygon = model->polygons;
    for (int i = 0; polygon && i < model->polygonCount; i++) {
        // Read before SetFaceColour rewrites it. A later call steps by the rewritten type, so the
        // walk relies on types 16 and 0, and 17 and 1, having equal sizes in PolygonSizeTable.
        const uint8_t type = polygon[0];
        if (type == POLY_FLAT_TRIANGLE || type == POLY_LIT_FLAT_TRIANGLE) SetFaceColour(polygon, POLY_FLAT_TRIANGLE, colour);
        else if (type == POLY_FLAT_QUAD || type == POLY_LIT_FLAT_QUAD) SetFaceColour(polygon, POLY_FLAT_QUAD, colour);
        polygon += PolygonSizeTable[type];
    }
}

// The first billboard is lit down its left edge, the others along their top.
void ColourBillboard(MODEL* model, bool first, float bright, float dark) {
    // One shade per vertex in the polygon's own order: the first row brightens vertices 0 and 3,
    // the second 0 and 1.
    const float shades[2][4] = {{bright, dark, dark, bright}, {bright, bright, dark, dark}};
    const float* shade = shades[first ? 0 : 1];
    uint8_t* polygon = model->polygons;
    for (int i = 0; polygon && i < model->polygonCount; i++) {
        const uint8_t type = polygon[0];
        if (type == POLY_TEXTURED_GOURAUD_QUAD) {
            float* colours = PolygonFloats(polygon, LayoutOfType(type).colour);
            // Three floats a vertex, all equal for a grey: vertex 2 fills entries 6, 7 and 8.
            for (int v = 0; v < 4; v++) colours[3 * v] = colours[3 * v + 1] = colours[3 * v + 2] = shade[v];
        }
        polygon += PolygonSizeTable[type];
    }
}

// A number outside the table, such as -1, gives null, which the callers skip.
MODEL* LevelModel(int32_t number) {
    return number >= 0 && number < ModelCount && number < MODEL_TABLE_SIZE ? ModelTable[number] : nullptr;
}

void RotatePaletteRange(uint32_t* colours, int32_t first, int32_t last) {
    const uint32_t top = colours[last];
    // Runs from the top down so each colour is read before it is overwritten: A B C D becomes D A
    // B C.
    for (int32_t i = last; i > first; i--) colours[i] = colours[i - 1];
    colours[first] = top;
}

}  // namespace

void SetLampColours(int night) {
    const float colour[3] = {night ? 255.0f : 48.0f, night ? 255.0f : 48.0f, night ? 240.0f : 45.0f};
    for (const char* name : LampModelNames) {
        const int32_t number = FindModelIndex(name);
        MODEL* lamp = LevelModel(number);
        if (!lamp) continue;
        ColourLampModel(lamp, colour);
        // Models that name this one as their sharedModel are recoloured too, so they match it.
        for (int32_t i = 0; i < ModelCount && i < MODEL_TABLE_SIZE; i++)
            if (ModelTable[i] && ModelTable[i]->sharedModel == number) ColourLampModel(ModelTable[i], colour);
    }
}

void SetBillboardColours(int night) {
    const float bright = night ? 255.0f : 192.0f, dark = night ? 40.0f : 176.0f;
    // The test for the first board compares pointers, which works because name is taken from this
    // same array.
    for (const char* name : BillboardModelNames)
        if (MODEL* board = LevelModel(FindModelIndex(name))) ColourBillboard(board, name == BillboardModelNames[0], bright, dark);
}

void CyclePalettes() {
    if (GamePaused == 1 || !LampsOn) return;
    uint32_t* colours = PaletteTable[OBJECT_PALETTE];
    for (const PALETTE_CYCLE& cycle : PaletteCycles) {
        // Mask 7 lets a range turn when TickCounter is a multiple of 8, mask 3 of 4 and mask 1 of
        // 2.
        if (cycle.first == 0 || (cycle.mask & int32_t(TickCounter)) != 0) continue;
        if (cycle.first < 0 || cycle.last >= PALETTE_ENTRIES || cycle.first >= cycle.last) continue;
        RotatePaletteRange(colours, cycle.first, cycle.last);
    }
}
