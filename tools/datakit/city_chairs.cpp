// The chair lump and the sample city's bench seats.
#include "datakit/city_chairs.h"

#include <map>

#include "datakit/city_plan.h"

namespace {

// A sitter's pitch is the chair's first angle less this: level seats store it.
constexpr int16_t LEVEL_SEAT_PITCH = 2048;

// The low byte goes first whatever the host's byte order; the cast to unsigned lets a negative
// word shift cleanly, so -2 becomes FE FF FF FF.
void PutWord(LUMP_BYTES& out, int32_t word) {
    for (int i = 0; i < 4; i++) out.push_back(uint8_t(uint32_t(word) >> (8 * i)));
}

void PutHalf(LUMP_BYTES& out, int16_t half) {
    out.push_back(uint8_t(uint16_t(half)));
    out.push_back(uint8_t(uint16_t(half) >> 8));
}

// Twenty bytes a chair, written field by field so that no struct padding can reach the lump.
void PutChair(LUMP_BYTES& out, const CHAIR& chair) {
    PutWord(out, chair.x);
    PutWord(out, chair.z);
    PutWord(out, chair.flags);
    PutHalf(out, chair.pitch);
    PutHalf(out, chair.yaw);
    PutHalf(out, chair.roll);
    PutHalf(out, chair.unused);
}

}  // namespace

LUMP_BYTES EncodeChairLump(int32_t across, int32_t down, const std::vector<CHAIR_LIST_SPEC>& lists) {
    LUMP_BYTES out;
    PutWord(out, 0);
    PutWord(out, CHAIR_LUMP_VERSION);
    PutWord(out, across);
    PutWord(out, down);
    PutWord(out, int32_t(lists.size()));
    for (const CHAIR_LIST_SPEC& list : lists) {
        PutWord(out, list.cell);
        PutWord(out, int32_t(list.chairs.size()));
        PutWord(out, 0);
        for (const CHAIR& chair : list.chairs) PutChair(out, chair);
    }
    return out;
}

// Truncation makes the middle column and row double width: with cells of 100 and 10 across, x of
// -99 and 99 both give column 5, and -100 gives 4. Nothing is clamped, so the point must lie on
// the map.
int32_t ChairCellOf(int32_t x, int32_t z, int32_t cellsAcross, int32_t cellsDown, int32_t cellSize) {
    return (z / cellSize + cellsDown / 2) * cellsAcross + x / cellSize + cellsAcross / 2;
}

std::vector<CHAIR_LIST_SPEC> CityChairLists() {
    // Keyed by cell, so benches of one cell share a list and the lists come out by rising cell
    // number.
    std::map<int32_t, std::vector<CHAIR>> cells;
    for (int i = 0; i < CityPlan.propCount; i++) {
        const CITY_PROP& p = CityPlan.props[i];
        if (p.kind != CITY_PROP_BENCH) continue;
        // The mask brings the turn into 0..4095: -1024 would be stored as 3072.
        const CHAIR seat{p.x, p.z, 0, LEVEL_SEAT_PITCH, int16_t(p.rotation & 0xfff), 0, 0};
        cells[ChairCellOf(p.x, p.z, CITY_MAP_CELLS_ACROSS, CITY_MAP_CELLS_DOWN, CITY_MAP_CELL_SIZE)].push_back(seat);
    }
    std::vector<CHAIR_LIST_SPEC> lists;
    for (auto& [cell, chairs] : cells) lists.push_back({cell, std::move(chairs)});
    return lists;
}

LUMP_BYTES EncodeCityChairs() { return EncodeChairLump(CITY_MAP_CELLS_ACROSS, CITY_MAP_CELLS_DOWN, CityChairLists()); }
