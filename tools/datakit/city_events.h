// The scripted scenery of a city: the event models of its level file (lump 13) and the event
// script that moves them, "Scripts\Events\<city>.DES": a sign tower turning beside the start
// street and a ferry plying along the waterfront.
#pragma once

#include <string>
#include <vector>

#include "datakit/city_meshes.h"
#include "datakit/map_lumps.h"

enum CITY_EVENT_MODEL { CITY_EVENT_SIGN_TOWER, CITY_EVENT_FERRY, CITY_EVENT_MODEL_COUNT };

// BuildCityPlan and BuildCityTextures first.
std::vector<CITY_MESH> CityEventModels();
LUMP_BYTES EncodeCityEventModels();
std::string CityEventScript();
// Where the sign tower stands: a pavement cell beside the start street, ahead of the start.
void CitySignTowerPlace(int32_t* x, int32_t* z);
// Writes the current city's event script; 1 on success.
int WriteCityEventScript(const char* outDir);
// Writes "Scripts\Events\default.des", the script of games without a mission: no events.
int WriteDefaultEventScript(const char* outDir);
