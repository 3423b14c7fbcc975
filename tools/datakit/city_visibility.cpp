// Every camera of the game may look at a cell from high above (the fly-bys, the overhead view),
// over the tallest block, so no building hides a cell for good: a cell near the map's edge hides
// the window cells beyond the edge, where nothing lies, and every other cell sees its whole
// window.
#include "datakit/city_visibility.h"

#include <vector>

#include "datakit/city_plan.h"
#include "world/view_cells.h"

namespace {

constexpr int CELLS_ACROSS = CITY_MAP_CELLS_ACROSS, CELLS_DOWN = CITY_MAP_CELLS_DOWN;

bool OnMap(int x, int z) { return x >= 0 && z >= 0 && x < CELLS_ACROSS && z < CELLS_DOWN; }

PVS_WINDOW WindowOf(int mx, int mz) {
    PVS_WINDOW window(size_t(VIEW_WINDOW_CELLS), 1);
    bool anyHidden = false;
    for (int wz = 0; wz < VIEW_WINDOW_SIDE; wz++)
        for (int wx = 0; wx < VIEW_WINDOW_SIDE; wx++)
            if (!OnMap(mx + wx - VIEW_RADIUS_CELLS, mz + wz - VIEW_RADIUS_CELLS))
                window[size_t(wz * VIEW_WINDOW_SIDE + wx)] = 0, anyHidden = true;
    return anyHidden ? window : PVS_WINDOW{};
}

}  // namespace

LUMP_BYTES EncodeCityVisibility() {
    std::vector<std::vector<PVS_WINDOW>> regions(size_t(CITY_REGIONS_ACROSS * CITY_REGIONS_DOWN),
                                                 std::vector<PVS_WINDOW>(size_t(CITY_REGION_CELLS * CITY_REGION_CELLS)));
    for (int mz = 0; mz < CELLS_DOWN; mz++)
        for (int mx = 0; mx < CELLS_ACROSS; mx++) {
            const size_t region = size_t(mx / CITY_REGION_CELLS + mz / CITY_REGION_CELLS * CITY_REGIONS_ACROSS);
            const size_t cell = size_t(mz % CITY_REGION_CELLS * CITY_REGION_CELLS + mx % CITY_REGION_CELLS);
            regions[region][cell] = WindowOf(mx, mz);
        }
    return EncodeVisibilityLump(regions);
}
