// The lamp grid of a level (lump 19) and the point lights the lamps add at night. The lump is
// read whole and every count and cell index is checked against the bytes it really has; a bad
// lump is logged and the level goes on without grid lamps.
#include "world/lamps.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Engine/3dfx/lights.h"
#include "frontend/config.h"
#include "frontend/gvars.h"
#include "interface/pause.h"
#include "missions/MScript.h"
#include "platform/general.h"
#include "vehicles/cars.h"
#include "world/level.h"
#include "world/map.h"
#include "world/regions.h"

// Loading turns the lump's bytes into LampGrid, a row-major array of map cells that each own a
// block of lamps. At night AddLampLights walks the cells around the player's car and passes the
// lamps that are lit to AddDynamicLight; script lamps take the same last step but are picked from
// MissionLamps by distance. The grid pointer, its two sizes and the lamp blocks are set up and
// freed together, so a null grid goes with sizes of 0. LampFlicker is the one phase shared by all
// blinking lamps.
LAMP_CELL* LampGrid;
int32_t LampGridWidth, LampGridHeight;
int32_t LampFlicker;

namespace {

constexpr char LAMP_MAGIC[4] = {'G', 'L', 'M', 'P'};
constexpr int32_t LAMP_LIST_HEAD_SIZE = 8;
constexpr int32_t SCRIPT_LAMP_REACH = 30000;
constexpr int32_t NEAR_SEARCH_SIDE = 13, FAR_SEARCH_SIDE = 21;

// Built byte by byte, low byte first, so the address needs no alignment: bytes 1, 2, 0, 0 give 1 +
// 2 * 256 = 513.
int32_t ReadWord(const uint8_t* at) {
    return int32_t(uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24);
}

float ReadFloat(const uint8_t* at) {
    const int32_t word = ReadWord(at);
    float value;
    // Copies the bits; a cast would turn the word's integer value into a float instead.
    std::memcpy(&value, &word, sizeof value);
    return value;
}

void ReadLampLight(const uint8_t* at, LAMP_LIGHT* lamp) {
    lamp->type = ReadWord(at);
    lamp->range = ReadFloat(at + 4);
    for (int i = 0; i < 3; i++) lamp->position[i] = ReadFloat(at + 8 + 4 * i);
    lamp->unused20 = ReadWord(at + 20);
    for (int i = 0; i < 3; i++) lamp->colour[i] = ReadWord(at + 24 + 4 * i);
    lamp->unused36 = ReadWord(at + 36);
}

void FreeLampCell(LAMP_CELL* cell) {
    FreeMemory(cell->lamps);
    *cell = LAMP_CELL{};
}

// 0 and the reason when the lists do not fit the grid or the bytes.
int ReadLampLists(const uint8_t* data, int32_t size, const char** reason) {
    const int32_t lists = ReadWord(data + 16);
    if (lists < 0) return *reason = "a negative list count", 0;
    // Offsets and the cell total are 64-bit, so the sums and products below cannot overflow on a
    // damaged lump.
    int64_t at = LAMP_LUMP_HEAD_SIZE;
    const int64_t cells = int64_t(LampGridWidth) * LampGridHeight;
    for (int32_t i = 0; i < lists; i++) {
        if (size - at < LAMP_LIST_HEAD_SIZE) return *reason = "a list runs past the lump", 0;
        const int32_t index = ReadWord(data + at), count = ReadWord(data + at + 4);
        at += LAMP_LIST_HEAD_SIZE;
        if (index < 0 || index >= cells) return *reason = "a cell index outside the grid", 0;
        // Divides the bytes left instead of multiplying count, which could overflow. With 100
        // bytes left, at most 100 / 40 = 2 lamps pass.
        if (count < 0 || count > (size - at) / int64_t(sizeof(LAMP_LIGHT))) return *reason = "a lamp count past the lump", 0;
        LAMP_CELL* cell = &LampGrid[index];
        // A cell listed twice keeps only its last list; the earlier block is released here before
        // its pointer is overwritten.
        FreeLampCell(cell);
        cell->count = count;
        if (count == 0) continue;
        cell->lamps = static_cast<LAMP_LIGHT*>(AllocateMemory(count * int32_t(sizeof(LAMP_LIGHT)), __FILE__, __LINE__));
        if (!cell->lamps) return *reason = "no memory for a cell's lamps", 0;
        for (int32_t k = 0; k < count; k++) ReadLampLight(data + at + k * int64_t(sizeof(LAMP_LIGHT)), &cell->lamps[k]);
        at += count * int64_t(sizeof(LAMP_LIGHT));
    }
    return 1;
}

// 1 with the grid built; 0 (and no grid) otherwise, with the reason.
int BuildLampGrid(const uint8_t* data, int32_t size, const char** reason) {
    if (size < LAMP_LUMP_HEAD_SIZE || std::memcmp(data, LAMP_MAGIC, 4) != 0) return *reason = "no GLMP head", 0;
    FreeLampGrid();
    const int32_t width = ReadWord(data + 8), height = ReadWord(data + 12);
    if (width <= 0 || height <= 0 || int64_t(width) * height > LAMP_GRID_CELL_LIMIT)
        return *reason = "a grid size outside the map", 0;
    // The cell limit keeps this inside int32: even at 16 bytes a cell, 1 << 20 cells take 16777216
    // bytes.
    const int32_t bytes = width * height * int32_t(sizeof(LAMP_CELL));
    LampGrid = static_cast<LAMP_CELL*>(AllocateMemory(bytes, __FILE__, __LINE__));
    if (!LampGrid) return *reason = "no memory for the grid", 0;
    // Cells that no list names must read as empty, and ReadLampLists frees each cell before
    // filling it, so the pointers have to start null.
    std::memset(LampGrid, 0, size_t(bytes));
    // The sizes go in before the lists are read: ReadLampLists checks cell indices against them,
    // and FreeLampGrid needs them to find the cells filled before a failure.
    LampGridWidth = width;
    LampGridHeight = height;
    if (ReadLampLists(data, size, reason)) return 1;
    FreeLampGrid();
    return 0;
}

// A flickering lamp is lit on about three calls in four and held lit during a pause; a blinking
// one follows LampFlicker, eight steps off and eight on. Other type values count as steady.
bool IsLampLit(const LAMP_LIGHT& lamp) {
    if (lamp.type == LAMP_FLICKERING) return GamePaused == 1 || (std::rand() & 3) != 0;
    if (lamp.type == LAMP_BLINKING) return LampFlicker >= 8;
    return true;
}

void AddLampLight(const LAMP_LIGHT& lamp) {
    if (!IsLampLit(lamp)) return;
    AddDynamicLight(lamp.position, int32_t(lamp.range), lamp.colour[0], lamp.colour[1], lamp.colour[2]);
}

void AddGridLamps() {
    const CAR_STATE& player = Cars[PLAYER_CAR];
    if (MapCellSize <= 0) return;
    // World position 0 falls in the middle of the map, so half the cell count shifts the quotient
    // to an index counted from 0.
    const int32_t cx = player.position[0] / MapCellSize + MapHalfCellsAcross;
    const int32_t cz = player.position[2] / MapCellSize + MapHalfCellsDown;
    const int32_t side = LampLightsFar ? FAR_SEARCH_SIDE : NEAR_SEARCH_SIDE;
    // Centres the square on the player's cell: side 13 gives first 6 and cells cx - 6 to cx + 6,
    // side 21 reaches 10 each way.
    const int32_t first = side / 2;
    // Cells beyond the grid (the player near the map's edge) hold no lamps.
    for (int32_t z = cz - first; z < cz - first + side; z++) {
        if (z < 0 || z >= LampGridHeight) continue;
        for (int32_t x = cx - first; x < cx - first + side; x++) {
            if (x < 0 || x >= LampGridWidth) continue;
            const LAMP_CELL& cell = LampGrid[x + z * LampGridWidth];
            for (int32_t i = 0; i < cell.count && cell.lamps; i++) AddLampLight(cell.lamps[i]);
        }
    }
}

void AddScriptLamps() {
    const CAR_STATE& player = Cars[PLAYER_CAR];
    for (int i = MISSION_LAMP_COUNT - 1; i >= 0; i--) {
        if (!MissionLampOn[i]) continue;
        const LAMP_LIGHT& lamp = MissionLamps[i];
        // Height is ignored. The differences are widened to 64 bits because the squares of far
        // lamps exceed int32; a lamp exactly 30000 away is already out of reach.
        const int64_t dx = int64_t(std::lround(lamp.position[0])) - player.position[0];
        const int64_t dz = int64_t(std::lround(lamp.position[2])) - player.position[2];
        if (dx * dx + dz * dz >= int64_t(SCRIPT_LAMP_REACH) * SCRIPT_LAMP_REACH) continue;
        AddLampLight(lamp);
    }
}

}  // namespace

void FreeLampGrid() {
    if (LampGrid) {
        // The lamp blocks go first, as the grid array holds the only pointers to them, and the
        // sizes are cleared only after this loop has used them.
        for (int64_t i = 0; i < int64_t(LampGridWidth) * LampGridHeight; i++) FreeLampCell(&LampGrid[i]);
        FreeMemory(LampGrid);
    }
    LampGrid = nullptr;
    LampGridWidth = LampGridHeight = 0;
}

int LoadLampGrid(FILE* file, int32_t size) {
    uint8_t* data = ReadLumpBlock(file, size, "LoadLamps");
    if (!data) return 0;
    const char* reason = nullptr;
    // Each path that returns 0 sets reason to a string literal, so it can still be logged after
    // data is freed.
    const int built = BuildLampGrid(data, size, &reason);
    FreeMemory(data);
    if (!built) {
        char text[160];
        std::snprintf(text, sizeof text, "LoadLamps: lamp lump of %d bytes passed over (%s)", int(size), reason);
        WriteDebugLog(text);
    }
    return built;
}

// The lump is always read to its end, so a bad lamp lump costs the lamps, never the level.
int LoadLamps(FILE* file, int32_t size) {
    if (size < 0) return 0;
    const long start = std::ftell(file);
    if (LoadLampGrid(file, size)) return 1;
    // Success here means the file stands at the lump's end, not that there are lamps: a refused
    // lump still gives 1 if the seek works.
    return start >= 0 && std::fseek(file, start + size, SEEK_SET) == 0;
}

void AddLampLights() {
    if (!Night) return;
    if (GamePaused != 1) LampFlicker++;
    // Wraps the phase from 15 back to 0. It stands still by day and during a pause.
    LampFlicker &= 15;
    if (LampGrid) AddGridLamps();
    // Outside the grid check, so script lamps also shine in a level without a grid.
    AddScriptLamps();
}
