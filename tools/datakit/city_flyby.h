// The opening camera flight of the kit's timed run: down the start's street from high above,
// coming to rest behind the start, as the fly-by text file the game reads.
#pragma once

#include <string>

// The mission that opens with the flight.
constexpr int CITY_FLYBY_MISSION = 2;
// Frames between the flight's keys.
constexpr int CITY_FLYBY_KEY_FRAMES = 100;
constexpr int CITY_FLYBY_KEYS = 5;

// The file's text for the current CityPlan (BuildCityPlan first).
std::string CityFlyByText();
// Writes outDir/Scripts/FLYBY/MISSION2.FBD; 1 on success.
int WriteCityFlyBy(const char* outDir);
