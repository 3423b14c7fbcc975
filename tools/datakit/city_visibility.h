// The city's visibility lump (lump 14): from every map cell a car or camera can be in, the
// cells of the 31 x 31 window that no solid block of tall buildings hides.
#pragma once

#include "datakit/map_lumps.h"

// BuildCityPlan first.
LUMP_BYTES EncodeCityVisibility();
