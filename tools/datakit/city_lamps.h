// Lump 19, the lamp grid: the encoder, and a city's lamps at its junctions (and over the
// interview's car park).
#pragma once

#include <cstdint>
#include <vector>

#include "datakit/level_writer.h"
#include "world/lamps.h"

struct LAMP_LIST_SPEC {
    int32_t cell;  // x + z x width of the lamp grid
    std::vector<LAMP_LIGHT> lamps;
};

// The head ("GLMP", a zero word, width, height, list count) and the lists in the given order.
LUMP_BYTES EncodeLampGrid(int32_t width, int32_t height, const std::vector<LAMP_LIST_SPEC>& lists);
// The lamp grid cell of a world point by the rule the lamp search uses.
int32_t LampCellOf(float x, float z, int32_t cellsAcross, int32_t cellsDown, int32_t cellSize);

// One lamp over the middle of every junction, hung this far above the road. BuildCityPlan first.
constexpr int32_t CITY_LAMP_HEIGHT = 700;
constexpr float CITY_LAMP_RANGE = 4000.0f;
std::vector<LAMP_LIST_SPEC> CityLampLists();
LUMP_BYTES EncodeCityLamps();
