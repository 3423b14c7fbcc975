// The cars of our levels: the wheels and the flying hubcap, the player's car types and the
// level's own cars (police, bad guy, civilians) in their clean, damaged and low-detail forms,
// all bodies on the shared body layout; with the cars' cosmetics and denting tables.
#pragma once

#include <vector>

#include "datakit/city_meshes.h"

// Appends "HUBCAP", "CLEANWHEEL", "FASTWHEEL" and "DAMWHEEL", in that order.
void AddWheelModels(std::vector<CITY_MESH>& models);
// Appends the player's two models per car type, then the police car's and each civilian's three,
// and fills CityCosmetics, CityDentVertices and CityDamageCodes.
void AddCarModels(std::vector<CITY_MESH>& models);
