// The lamp grid lump and the sample city's junction lamps.
#include "datakit/city_lamps.h"

#include <cstring>
#include <map>

#include "datakit/city_plan.h"
#include "datakit/city_styles.h"

namespace {

// The cast to unsigned comes before the shift, so a negative word goes out as its two's complement
// bytes, lowest first: 700 becomes BC 02 00 00.
void PutWord(LUMP_BYTES& out, int32_t word) {
    for (int i = 0; i < 4; i++) out.push_back(uint8_t(uint32_t(word) >> (8 * i)));
}

// Copies the float's bit pattern instead of converting its value: 4000.0 goes out as the word
// 457A0000 hex.
void PutFloat(LUMP_BYTES& out, float value) {
    int32_t word;
    std::memcpy(&word, &value, sizeof word);
    PutWord(out, word);
}

void PutLamp(LUMP_BYTES& out, const LAMP_LIGHT& lamp) {
    // The order of these calls is the record's layout: ten words, 40 bytes a lamp. The unused
    // words are written too, or the colour would not start at byte 24.
    PutWord(out, lamp.type);
    PutFloat(out, lamp.range);
    for (float p : lamp.position) PutFloat(out, p);
    PutWord(out, lamp.unused20);
    for (int32_t c : lamp.colour) PutWord(out, c);
    PutWord(out, lamp.unused36);
}

// Most lamps burn steady and warm; a few flicker and one in thirteen blinks.
LAMP_LIGHT JunctionLamp(const CITY_JUNCTION& j, int number) {
    // Halves round down, so columns 4 and 5 give 4; this one cell supplies the height, while x and
    // z below are true midpoints.
    const int column = (j.col0 + j.col1) / 2, row = (j.row0 + j.row1) / 2;
    LAMP_LIGHT lamp{};
    // Blinking is tested first and wins where both rules match: junction 90 leaves 12 by 13 and 6
    // by 7, and blinks.
    lamp.type = number % 13 == 12 ? LAMP_BLINKING : number % 7 == 6 ? LAMP_FLICKERING : LAMP_STEADY;
    lamp.range = CITY_LAMP_RANGE;
    lamp.position[0] = float((CityCellCentreX(j.col0) + CityCellCentreX(j.col1)) / 2);
    // The y axis points down, so ground at height 300 hangs its lamp at -1000.
    lamp.position[1] = float(-CityCellHeight(column, row) - CITY_LAMP_HEIGHT);
    lamp.position[2] = float((CityCellCentreZ(j.row0) + CityCellCentreZ(j.row1)) / 2);
    lamp.colour[0] = 255, lamp.colour[1] = 214, lamp.colour[2] = 150;
    return lamp;
}

}  // namespace

LUMP_BYTES EncodeLampGrid(int32_t width, int32_t height, const std::vector<LAMP_LIST_SPEC>& lists) {
    LUMP_BYTES out = {'G', 'L', 'M', 'P'};
    PutWord(out, 0);
    PutWord(out, width);
    PutWord(out, height);
    PutWord(out, int32_t(lists.size()));
    for (const LAMP_LIST_SPEC& list : lists) {
        PutWord(out, list.cell);
        PutWord(out, int32_t(list.lamps.size()));
        for (const LAMP_LIGHT& lamp : list.lamps) PutLamp(out, lamp);
    }
    return out;
}

int32_t LampCellOf(float x, float z, int32_t cellsAcross, int32_t cellsDown, int32_t cellSize) {
    // Division truncates toward zero before the half grid is added: with cells of 3000 and 80
    // across, x = -100 and x = 100 both fall in column 40, and x = -3100 in 39.
    const int32_t cx = int32_t(x) / cellSize + cellsAcross / 2, cz = int32_t(z) / cellSize + cellsDown / 2;
    return cx + cz * cellsAcross;
}

std::vector<LAMP_LIST_SPEC> CityLampLists() {
    // The map gathers lamps that share a cell into one list and hands the cells out in ascending
    // order; a cell without lamps gets no list.
    std::map<int32_t, std::vector<LAMP_LIGHT>> cells;
    for (int i = 0; i < CityPlan.junctionCount; i++) {
        const LAMP_LIGHT lamp = JunctionLamp(CityPlan.junctions[i], i);
        cells[LampCellOf(lamp.position[0], lamp.position[2], CITY_MAP_CELLS_ACROSS, CITY_MAP_CELLS_DOWN,
                         CITY_MAP_CELL_SIZE)]
            .push_back(lamp);
    }
    // The interview's car park: a grid of lamps over it.
    if (CurrentCityStyle->city == CITY_INTERVIEW_LEVEL)
        for (int32_t x = -21000; x <= 5000; x += 6500)
            for (int32_t z = -24000; z <= 5000; z += 7250) {
                // Five steps each way, 25 lamps; one whose cell already has a junction lamp joins
                // that list.
                LAMP_LIGHT lamp{};
                lamp.type = LAMP_STEADY;
                lamp.range = CITY_LAMP_RANGE;
                lamp.position[0] = float(x), lamp.position[1] = float(-CityGroundHeightAt(float(x), float(z)) - CITY_LAMP_HEIGHT);
                lamp.position[2] = float(z);
                lamp.colour[0] = 240, lamp.colour[1] = 240, lamp.colour[2] = 255;
                cells[LampCellOf(float(x), float(z), CITY_MAP_CELLS_ACROSS, CITY_MAP_CELLS_DOWN, CITY_MAP_CELL_SIZE)].push_back(lamp);
            }
    std::vector<LAMP_LIST_SPEC> lists;
    for (auto& [cell, lamps] : cells) lists.push_back({cell, std::move(lamps)});
    return lists;
}

LUMP_BYTES EncodeCityLamps() { return EncodeLampGrid(CITY_MAP_CELLS_ACROSS, CITY_MAP_CELLS_DOWN, CityLampLists()); }
