// A city's level file ("Levels\MIAMI_01.LEV" and the others of CityStyles) and its side files:
// the cosmetics (".COS"), the denting (".DEN") and page-palette (".D3D") files, its event
// script, and "FRUSTRUM.DAT".
#pragma once

#include <cstdint>
#include <vector>

#include "datakit/city_meshes.h"
#include "datakit/level_writer.h"
#include "datakit/map_lumps.h"

// A model in the packed form the level file holds (what UnpackModel reads).
LUMP_BYTES PackCityMesh(const CITY_MESH& mesh);

// The lumps that are not map or road lumps; BuildCityPlan, BuildCityTextures and
// BuildCityModels first.
LUMP_BYTES EncodeCityTexturePages();  // lump 0
LUMP_BYTES EncodeCityModels();        // lump 1
LUMP_BYTES EncodeCityTextureNames();  // lump 5
LUMP_BYTES EncodeCityModelNames();    // lump 12
LUMP_BYTES EncodeCityPageLists();     // lump 15
LEVEL_WRITER BuildCityLevel();

LUMP_BYTES EncodeCityCosmetics();  // 12 records of 364 bytes
LUMP_BYTES EncodeCityDenting();    // 14592 bytes
LUMP_BYTES EncodeCityPagePalettes();

// Builds Miami and writes "Levels\MIAMI_01.LEV", its cosmetics, denting and page-palette
// files, its event script, its opening flight and "FRUSTRUM.DAT" under outDir; 1 on success.
int WriteCityLevel(const char* outDir);
// Every city of CityStyles, Miami last.
int WriteCityLevels(const char* outDir);
