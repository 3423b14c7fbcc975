// The ground under a point of the city: its height, which way it faces, and its grip, from the
// road grid's cell-info words and the level's ground patches. Physics frame: y grows upward.
#pragma once

#include <cstdint>

#include "world/roadbits.h"

struct VECTOR;

constexpr int GROUND_GRIP_FULL = 4096;
constexpr int GROUND_GRIP_SLIPPERY = 2048;
constexpr int32_t GROUND_CACHE_NONE = 0x7fffff;

// Ground height under (x, z); 0 off the grid.
int GetGroundHeight(const VECTOR* point);
int GetGroundHeightInt(const int32_t point[3]);
// The same rules, remembering the last cell and polygon (the car shadow asks many times).
float GetGroundHeightCached(const VECTOR* point);
// Grip: 4096, or 2048 on water and rough surfaces. ground = (x, height, z); normal in 4.12.
int GetGroundHeightAndNormal(const int32_t point[3], int32_t normal[3], int32_t ground[3]);

// The surface of the road cell under (x, z) by its road model: none when the cell does not
// decode or has no model, water, rough road or plain road; baseHeight gets the cell's base
// height (0 when it does not decode).
enum ROAD_SURFACE { SURFACE_NONE, SURFACE_ROAD, SURFACE_ROUGH, SURFACE_WATER };
int GetRoadSurface(int32_t x, int32_t z, int32_t* baseHeight);

extern int32_t RoughSurface;
extern int32_t WaterContactCount;
extern int32_t WetGripLoss;
extern int32_t WaveAngle;

// What GetGroundHeightCached remembers. It belongs to one state of the road data: when the
// tiles or the patches change (a region streams in, a level loads) it is decoded afresh.
struct GROUND_CACHE {
    int32_t column, row;          // GROUND_CACHE_NONE when nothing is cached
    const GROUND_PATCH* patch;
    int32_t polygon;              // the last polygon found, -1 none
    int32_t baseHeight;
    int32_t orientation;
    uint32_t generation;          // RoadDataGeneration when it was filled
};
extern GROUND_CACHE GroundCache;
