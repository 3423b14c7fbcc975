// The models of the street furniture kinds the game's smash table names beyond the bins,
// hydrants, cones and newspaper boxes: road works, bollards, skips, phones, signs, café
// tables and chairs, parasols, parking meters, sandwich boards, drums, the hot-dog cart, and
// the interview car park's barriers. Each city gets the kinds that suit it.
#pragma once

#include <vector>

#include "datakit/city_meshes.h"

// Appends the current city's kinds to the catalogue.
void AddStreetKindModels(std::vector<CITY_MESH>& models);
