// The city's visibility lump (lump 14): for every map cell, the cells of its 31 x 31 window
// that lie on the map.
#pragma once

#include "datakit/map_lumps.h"

// BuildCityPlan first.
LUMP_BYTES EncodeCityVisibility();
