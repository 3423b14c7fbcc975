// The city's furniture beyond the knock-over kind: traffic lights at the junctions with lights,
// street lamps along the kerbs, old lanterns in the parks, double lamps on the squares, tar
// drums on the quay, boats on the water, billboards, a neon sign drawn with palette 19, kiosks
// lit only at night, the crates of the crate missions, and the wall that closes the city.
// The special objects among them carry the names of the city's special-object table.
#pragma once

#include <cstdint>
#include <vector>

#include "datakit/city_meshes.h"

struct CITY_FURNITURE {
    uint16_t model;
    int32_t x, z;     // world
    int16_t rotation;  // 12-bit
    bool afloat;      // stands on the water's surface, not the ground
};

// Appended to the catalogue after the street objects; the current style's city decides the
// traffic lights' form and the boats.
void AddFurnitureModels(std::vector<CITY_MESH>& models);
// Where it all stands, for the current CityPlan and CityModels.
std::vector<CITY_FURNITURE> CityFurniture();
