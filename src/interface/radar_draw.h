// Drawing helpers shared by the radar and the full-screen map.
#pragma once

#include <cstdint>

#include "host/glide.h"
#include "platform/maths.h"

#include "vehicles/cars.h"

struct TEXTURE_DETAIL;

// The radar centres on the player's car. The lead car would take its place while a chase is
// recorded, but nothing in the game records chases.
constexpr int RADAR_CAR = PLAYER_CAR;

// The road users' nearness measure: the longer side plus half the shorter.
inline int32_t OctagonalLength(int32_t dx, int32_t dz) {
    const int32_t a = dx < 0 ? -dx : dx, b = dz < 0 ? -dz : dz;
    return a > b ? a + b / 2 : b + a / 2;
}

struct RADAR_RGB {
    float r, g, b;
};

GrVertex MakeRadarVertex(float x, float y, RADAR_RGB colour);
// Texel coordinates scaled by the vertex 1/w, as the back-end expects them.
void SetRadarTexels(GrVertex* v, float u, float w);
// "DOT" centred at (x, y) at the size given: first the complement colour subtracted, then the
// colour added.
void DrawDotPair(float x, float y, float size, int r, int g, int b);
// A triangle with its own corner colours, filled darkening (zero, one minus source colour)
// where the back-end can, else outlined in opaque lines.
void DrawMarkerTriangle(const FLOAT_POINT* p, const RADAR_RGB* colours, bool filled);
void DrawOpaqueLine(FLOAT_POINT a, FLOAT_POINT b, float grey);
// The back-end blends with the inverse source colour (Glide always does).
bool CanDarkenByColour();
// The radar's player, targets, cops, nearest-target marker and north arrow.
void DrawRadarMarkers();
void DrawRadarCops();
