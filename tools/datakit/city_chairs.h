// Lump 20, the chairs pedestrians sit on: the encoder, and one seat on each of the sample
// city's benches.
#pragma once

#include <cstdint>
#include <vector>

#include "datakit/level_writer.h"
#include "vehicles/chairs.h"

struct CHAIR_LIST_SPEC {
    int32_t cell;  // row x cells across + column, by the rule the chair lookups use
    std::vector<CHAIR> chairs;
};

// The head (a zero word, the version, cells across and down, the list count) and the lists in
// the given order, each a cell, a count and a zero word before its chairs.
LUMP_BYTES EncodeChairLump(int32_t across, int32_t down, const std::vector<CHAIR_LIST_SPEC>& lists);
// The map cell of a world point as the chair lookups find it (divisions truncated toward 0).
int32_t ChairCellOf(int32_t x, int32_t z, int32_t cellsAcross, int32_t cellsDown, int32_t cellSize);

// A seat at the exact middle of every bench, facing along the bench's turn. BuildCityPlan first.
std::vector<CHAIR_LIST_SPEC> CityChairLists();
LUMP_BYTES EncodeCityChairs();
