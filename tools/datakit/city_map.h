// A city's overhead map ("MIAMI_00.MAP", "FRISCO_00.MAP" ...): an 8-bit bitmap in the game's own reading of
// the format (headers, 256-entry palette, then unpadded rows with row 0 first), one pixel per
// road cell, placed so that the city lies inside Miami's visible area of the full-screen map
// with a wide margin all round for the radar window.
#pragma once

#include <cstdint>

#include "datakit/level_writer.h"

constexpr int32_t CITY_OVERHEAD_MAP_WIDTH = 834;
constexpr int32_t CITY_OVERHEAD_MAP_HEIGHT = 1120;

// Palette entries of the map's ground kinds.
enum CITY_MAP_COLOUR : uint8_t {
    CITY_MAP_BLACK = 0,  // entry 0, forced black by the game
    CITY_MAP_ROAD,
    CITY_MAP_JUNCTION,
    CITY_MAP_PAVEMENT,
    CITY_MAP_BUILDING,
    CITY_MAP_PARK,
    CITY_MAP_SQUARE,
    CITY_MAP_QUAY,
    CITY_MAP_SEA,
    CITY_MAP_OPEN,
    CITY_MAP_OUTSIDE,
    CITY_MAP_COLOURS
};

// BuildCityPlan first.
LUMP_BYTES EncodeCityOverheadMap();
// Writes every city's overhead map ("MIAMI_00.MAP", "FRISCO_00.MAP" ...) in outDir; 1 on
// success.
int WriteCityOverheadMap(const char* outDir);
