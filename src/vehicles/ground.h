// The ground under a point of the city: its height, which way it faces, and its grip.
// Physics frame: y grows upward.
#pragma once

#include <cstdint>

struct VECTOR;

// Ground height under (x, z); 0 off the grid.
int GetGroundHeight(const VECTOR* point);
int GetGroundHeightInt(const int32_t point[3]);
// The same rules, remembering the last cell and polygon (the car shadow asks many times).
float GetGroundHeightCached(const VECTOR* point);
// Grip: 4096, or 2048 on water and rough surfaces. ground = (x, height, z); normal in 4.12.
int GetGroundHeightAndNormal(const int32_t point[3], int32_t normal[3], int32_t ground[3]);

extern int32_t RoughSurface;
extern int32_t WaterContactCount;
extern int32_t WetGripLoss;
extern int32_t WaveAngle;
