// Street lamps: the lamp grid of lump 19, the record of one lamp light (shared by the level's
// lamps and the script lamps), the special objects of each city and palette cycling.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>

struct LAMP_LIGHT {
    int32_t type;  // 0 steady, 1 flickering, 2 blinking
    float range;
    float position[3];
    int32_t unused20;
    int32_t colour[3];
    int32_t unused36;
};
static_assert(sizeof(LAMP_LIGHT) == 40);
static_assert(offsetof(LAMP_LIGHT, type) == 0);
static_assert(offsetof(LAMP_LIGHT, range) == 4);
static_assert(offsetof(LAMP_LIGHT, position) == 8);
static_assert(offsetof(LAMP_LIGHT, unused20) == 20);
static_assert(offsetof(LAMP_LIGHT, colour) == 24);
static_assert(offsetof(LAMP_LIGHT, unused36) == 36);

enum : int32_t { LAMP_STEADY = 0, LAMP_FLICKERING = 1, LAMP_BLINKING = 2 };

// One map cell of the lamp grid; lamps is null when count is 0.
struct LAMP_CELL {
    int32_t count;
    LAMP_LIGHT* lamps;
};

// The head of lump 19: magic "GLMP", a word not used, the grid size in map cells, the list count.
inline constexpr int32_t LAMP_LUMP_HEAD_SIZE = 20;
// More cells than any map has; a larger grid is refused as damaged.
inline constexpr int32_t LAMP_GRID_CELL_LIMIT = 1 << 20;

extern LAMP_CELL* LampGrid;  // LampGridWidth x LampGridHeight cells, null without a grid
extern int32_t LampGridWidth, LampGridHeight;
extern int32_t LampFlicker;  // 0..15, the blinking lamps are lit in 8..15

void FreeLampGrid();
// The level file's lump 19; see world/level.h. Reads the lump to its end; a lump that is not a
// lamp grid is logged and leaves the level without grid lamps.
int LoadLamps(FILE* file, int32_t size);
// 1 when the size bytes held a lamp grid, else 0 and no grid.
int LoadLampGrid(FILE* file, int32_t size);

// ---- Day, night and the object palette ----
struct PALETTE_CYCLE {
    int32_t first, last;  // colours first..last of the object palette turn; first 0 is skipped
    int32_t mask;         // turns on ticks where mask & TickCounter is 0
};
inline constexpr int PALETTE_CYCLE_COUNT = 16;
extern const std::array<PALETTE_CYCLE, PALETTE_CYCLE_COUNT> PaletteCycles;

// The lamp models' flat polygons in the night or day colour, unlit.
void SetLampColours(int night);
// The billboards' vertex shades by night or day.
void SetBillboardColours(int night);

// ---- Special objects ----
struct CELL_OBJECT;
struct MODEL;

enum SPECIAL_TYPE : int32_t {
    SPECIAL_MIAMI_LIGHT = 0, SPECIAL_MIAMI_LIGHT_WIDE = 1, SPECIAL_HILL_LIGHT = 2, SPECIAL_LA_LIGHT = 3,
    SPECIAL_NY_LIGHT = 4, SPECIAL_BURNING_DRUM = 5, SPECIAL_STEAMING_CONE = 6, SPECIAL_BOAT = 7,
    SPECIAL_BLINKING_BOAT = 8, SPECIAL_TUG = 9, SPECIAL_LAMP = 10, SPECIAL_DOUBLE_LAMP = 11,
    SPECIAL_POLE_LIGHT = 12, SPECIAL_OLD_LAMP = 13, SPECIAL_OLD_LIGHT = 14, SPECIAL_MANHOLE = 15,
};

// One row of a city's table; model is the level's model number, -1 when the level lacks it.
struct SPECIAL_OBJECT {
    int32_t type;
    int32_t model;
    const char* name;
    float offset[3];  // where the effect sits, in the object's frame
    int16_t a;        // amplitude, smoke step or second lamp's x offset
    int16_t b;        // glow size or smoke intensity
    int16_t c;        // glow type or smoke darkness
};
inline constexpr int32_t SPECIAL_CITY_COUNT = 5;

enum : int { TRAFFIC_LAMP_RED = 0, TRAFFIC_LAMP_GREEN = 1, TRAFFIC_LAMP_AMBER = 2 };
// Which lamps a traffic light of that type and heading shows now, or -1 for a phase that
// shows none (and for other types).
int TrafficLampColour(int32_t type, int32_t heading);
// The city's table (null with count 0 for a city without one).
const SPECIAL_OBJECT* GetSpecialObjects(int32_t city, int32_t* count);
// For a map object whose model carries the special flag: its effect, then the model.
void DrawSpecialObject(MODEL* model, CELL_OBJECT* object, int visibility);
