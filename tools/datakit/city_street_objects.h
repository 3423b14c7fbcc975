// The city's street furniture that a car can knock flying, placed deterministically from the
// plan's seed: bins, hydrants, cones and newspaper boxes along the kerbs; on other kerbs the
// signs, phones, bollards, meters and boards the city has, and now and then road works; café
// tables and hot-dog carts in the squares, fences at the parks' edges, cargo on the quay, and
// the interview car park's barriers.
#pragma once

#include <cstdint>
#include <vector>

#include "datakit/city_meshes.h"

struct CITY_STREET_OBJECT {
    uint16_t model;
    int32_t x, z;  // world
    int16_t rotation;  // 12-bit, the object's front toward the road
};

// The street furniture models, appended to the catalogue after every other model.
void AddStreetObjectModels(std::vector<CITY_MESH>& models);
// Where the furniture stands, for the current CityPlan and CityModels.
std::vector<CITY_STREET_OBJECT> CityStreetObjects();

// No furniture stands this close to the free drive's start, so the first streets are clear.
constexpr int32_t CITY_START_CLEARANCE = 15000;
// How far from a pavement cell's middle, toward the road, an object stands.
constexpr int32_t CITY_KERB_OFFSET = 450;
