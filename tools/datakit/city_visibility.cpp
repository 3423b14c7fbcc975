// A map cell hides what lies behind it when all four of its road cells are under buildings at
// least as tall as HIDING_HEIGHT; a cell behind it stays visible when it holds something taller
// than the hiding cell by a storey pair, so towers show over lower blocks. Only cells with a
// lane or a junction get a window of their own (the cars and the cameras that follow them are
// there); the others see everything.
#include "datakit/city_visibility.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "datakit/city_plan.h"
#include "world/view_cells.h"

namespace {

constexpr int CELLS_ACROSS = CITY_MAP_CELLS_ACROSS, CELLS_DOWN = CITY_MAP_CELLS_DOWN;
constexpr int HIDING_HEIGHT = 7800;
constexpr int TOWER_MARGIN = 2600;
constexpr int ROAD_CELLS_PER_MAP_CELL = CITY_MAP_CELL_SIZE / CITY_ROAD_CELL_SIZE;

struct CELL_HEIGHTS {
    std::vector<int16_t> solid;    // per map cell: the lowest building over all its road cells, 0 if any is open
    std::vector<int16_t> tallest;  // per map cell: the tallest building on it
    std::vector<uint8_t> driven;   // per map cell: a lane or a junction lies in it
};

// Map cell (x, z) grows with world x and z; road rows grow toward -z.
void RoadCellOfMapCell(int mx, int mz, int k, int* column, int* row) {
    const int32_t x = -CITY_HALF_WIDTH + mx * CITY_MAP_CELL_SIZE + (k & 1) * CITY_ROAD_CELL_SIZE + CITY_ROAD_CELL_SIZE / 2;
    const int32_t z = -CITY_HALF_DEPTH + mz * CITY_MAP_CELL_SIZE + (k >> 1) * CITY_ROAD_CELL_SIZE + CITY_ROAD_CELL_SIZE / 2;
    *column = CityColumnAt(x), *row = CityRowAt(z);
}

CELL_HEIGHTS MeasureCells() {
    std::vector<int16_t> roadHeights(size_t(CITY_GRID_WIDTH * CITY_GRID_HEIGHT), 0);
    for (int i = 0; i < CityPlan.buildingCount; i++) {
        const CITY_BUILDING& b = CityPlan.buildings[i];
        for (int r = b.row0; r <= b.row1; r++)
            for (int c = b.col0; c <= b.col1; c++) roadHeights[size_t(r * CITY_GRID_WIDTH + c)] = b.height;
    }
    CELL_HEIGHTS cells{std::vector<int16_t>(size_t(CELLS_ACROSS * CELLS_DOWN), 0),
                       std::vector<int16_t>(size_t(CELLS_ACROSS * CELLS_DOWN), 0),
                       std::vector<uint8_t>(size_t(CELLS_ACROSS * CELLS_DOWN), 0)};
    for (int mz = 0; mz < CELLS_DOWN; mz++)
        for (int mx = 0; mx < CELLS_ACROSS; mx++) {
            int16_t lowest = INT16_MAX, tallest = 0;
            uint8_t driven = 0;
            for (int k = 0; k < ROAD_CELLS_PER_MAP_CELL * ROAD_CELLS_PER_MAP_CELL; k++) {
                int column, row;
                RoadCellOfMapCell(mx, mz, k, &column, &row);
                if (!CityCellOnGrid(column, row)) {
                    lowest = 0;
                    continue;
                }
                const int16_t h = roadHeights[size_t(row * CITY_GRID_WIDTH + column)];
                lowest = std::min(lowest, h), tallest = std::max(tallest, h);
                const uint8_t ground = CityPlan.cells[row][column].ground;
                driven |= ground == CITY_GROUND_LANE || ground == CITY_GROUND_JUNCTION;
            }
            const size_t at = size_t(mz * CELLS_ACROSS + mx);
            cells.solid[at] = lowest >= HIDING_HEIGHT ? lowest : 0;
            cells.tallest[at] = tallest;
            cells.driven[at] = driven;
        }
    return cells;
}

// Whether a solid cell lower than the target by less than a storey pair stands on the segment
// between two points given in half cells (samples every half cell, the two end cells excluded).
bool Blocked(const CELL_HEIGHTS& cells, int ax, int az, int bx, int bz, int16_t target) {
    const int dx = bx - ax, dz = bz - az, steps = std::max(std::abs(dx), std::abs(dz));
    const int x0 = ax / 2, z0 = az / 2, x1 = bx / 2, z1 = bz / 2;
    // 16.16 fixed point along the segment.
    const int32_t stepX = steps ? (dx << 16) / steps : 0, stepZ = steps ? (dz << 16) / steps : 0;
    int32_t fx = (ax << 16) + (1 << 15), fz = (az << 16) + (1 << 15);
    for (int s = 1; s < steps; s++) {
        fx += stepX, fz += stepZ;
        const int x = (fx >> 16) / 2, z = (fz >> 16) / 2;
        if ((x == x0 && z == z0) || (x == x1 && z == z1)) continue;
        if (x < 0 || z < 0 || x >= CELLS_ACROSS || z >= CELLS_DOWN) continue;
        const int16_t solid = cells.solid[size_t(z * CELLS_ACROSS + x)];
        if (solid && target < solid + TOWER_MARGIN) return true;
    }
    return false;
}

// Hidden when every sight line from the viewer's middle to the target's middle and corners is
// blocked.
bool Hidden(const CELL_HEIGHTS& cells, int x0, int z0, int x1, int z1) {
    const int16_t target = cells.tallest[size_t(z1 * CELLS_ACROSS + x1)];
    const int corners[4][2] = {{0, 0}, {2, 0}, {0, 2}, {2, 2}};
    if (!Blocked(cells, 2 * x0 + 1, 2 * z0 + 1, 2 * x1 + 1, 2 * z1 + 1, target)) return false;
    for (const auto& c : corners)
        if (!Blocked(cells, 2 * x0 + 1, 2 * z0 + 1, 2 * x1 + c[0], 2 * z1 + c[1], target)) return false;
    return true;
}

PVS_WINDOW WindowOf(const CELL_HEIGHTS& cells, int mx, int mz) {
    PVS_WINDOW window(size_t(VIEW_WINDOW_CELLS), 1);
    bool anyHidden = false;
    for (int wz = 0; wz < VIEW_WINDOW_SIDE; wz++)
        for (int wx = 0; wx < VIEW_WINDOW_SIDE; wx++) {
            const int x = mx + wx - VIEW_RADIUS_CELLS, z = mz + wz - VIEW_RADIUS_CELLS;
            if (x < 0 || z < 0 || x >= CELLS_ACROSS || z >= CELLS_DOWN) continue;
            if (std::abs(x - mx) <= 2 && std::abs(z - mz) <= 2) continue;
            if (Hidden(cells, mx, mz, x, z)) window[size_t(wz * VIEW_WINDOW_SIDE + wx)] = 0, anyHidden = true;
        }
    return anyHidden ? window : PVS_WINDOW{};
}

}  // namespace

LUMP_BYTES EncodeCityVisibility() {
    const CELL_HEIGHTS cells = MeasureCells();
    std::vector<std::vector<PVS_WINDOW>> regions(size_t(CITY_REGIONS_ACROSS * CITY_REGIONS_DOWN),
                                                 std::vector<PVS_WINDOW>(size_t(CITY_REGION_CELLS * CITY_REGION_CELLS)));
    for (int mz = 0; mz < CELLS_DOWN; mz++)
        for (int mx = 0; mx < CELLS_ACROSS; mx++) {
            if (!cells.driven[size_t(mz * CELLS_ACROSS + mx)]) continue;
            const size_t region = size_t(mx / CITY_REGION_CELLS + mz / CITY_REGION_CELLS * CITY_REGIONS_ACROSS);
            const size_t cell = size_t(mz % CITY_REGION_CELLS * CITY_REGION_CELLS + mx % CITY_REGION_CELLS);
            regions[region][cell] = WindowOf(cells, mx, mz);
        }
    return EncodeVisibilityLump(regions);
}
