// The sample city's plan and models as the level file's map and road lumps.
#pragma once

#include <cstdint>
#include <vector>

#include "datakit/map_lumps.h"
#include "datakit/road_lumps.h"

struct CITY_ROAD_LUMPS {
    LUMP_BYTES roadIds, cellInfo, roads, junctions, groundPatches, roadBounds, junctionPositions;
};

// The grid as the road lumps hold it: road ids (pavements where people walk) and cell-info
// words (base height, surface model, ramp turn), whole-grid row-major.
ROAD_GRID_SPEC CityRoadGrid();
CITY_ROAD_LUMPS EncodeCityRoadLumps();

// Lump 2: the buildings as static objects linked from every map cell they cover, and every
// ground tile, sea tile and prop as a region object. BuildCityPlan and BuildCityModels first.
MAP_LUMP_SPEC CityMapSpec();
LUMP_BYTES EncodeCityMapLump();
