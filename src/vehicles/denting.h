// The denting tables of the twelve car models, as the level's denting file fills them.
#pragma once

#include <cstdint>

constexpr int DENT_MODEL_COUNT = 12;
constexpr int DENT_ZONE_COUNT = 6;
constexpr int DENT_ZONE_VERTICES = 80;
constexpr int CAR_POLYGON_CODES = 368;
constexpr uint8_t DENT_LIST_END = 255;

// Per model and damage zone, the vertices the zone dents; DENT_LIST_END ends a list.
extern uint8_t DentVertexTable[DENT_MODEL_COUNT][DENT_ZONE_COUNT][DENT_ZONE_VERTICES];
// Per model and polygon: the body's shine code, and the damage condition that swaps it.
extern uint8_t ShineCodes[DENT_MODEL_COUNT][CAR_POLYGON_CODES];
extern uint8_t DamageCodes[DENT_MODEL_COUNT][CAR_POLYGON_CODES];

constexpr int32_t DENT_FILE_BYTES = int32_t(sizeof DentVertexTable + sizeof ShineCodes + sizeof DamageCodes);
static_assert(sizeof DentVertexTable == 5760 && sizeof ShineCodes == 4416 && DENT_FILE_BYTES == 14592);
