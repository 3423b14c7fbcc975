// One record per city the generator builds: the files the game opens for it, the seed and the
// character of its plan, its sky page and sky texture names, and its buildings' looks. The
// generator writes the city of whatever record is current (CurrentCityStyle).
#pragma once

#include <cstdint>

#include "datakit/city_plan.h"

constexpr int CITY_STYLE_COUNT = 7;  // CurrentCity 0..6
constexpr int CITY_INTERVIEW_LEVEL = 4, CITY_TRAINING_LEVEL = 5;

struct CITY_STYLE {
    int city;                 // the game's CurrentCity
    const char* level;        // under Levels
    const char* cosmetics;    // under Levels
    const char* denting;      // under Levels
    const char* pagePalettes; // under Levels
    const char* overheadMap;  // in the root
    const char* events;       // under Scripts/Events
    uint32_t seed;
    CITY_CHARACTER character;
    uint8_t skyPage;
    // Day, night, rain, rain at night, dawn: two names each (the second half, or nullptr).
    const char* sky[10];
    uint32_t skyDay[2];  // zenith and horizon colours of the day sky, 0x00RRGGBB
    uint8_t wallTint;    // percent of the city's tint mixed into its walls
    uint32_t tint;       // 0x00RRGGBB
};

extern const CITY_STYLE CityStyles[CITY_STYLE_COUNT];
// The record the generator builds from; Miami's unless a writer chose another.
extern const CITY_STYLE* CurrentCityStyle;

// Builds the current style's plan.
void BuildCityPlanOfStyle();
// Where a city's plan starts its drives; the current style's plan is built again afterwards.
CITY_START GetCityStartOfStyle(int city);
