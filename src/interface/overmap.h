// The overhead map: one 8-bit bitmap per city in which a pixel is a 1500-unit road cell. The HUD
// shows a 128 x 128 window of it around the player as a rotating radar; the pause menu shows
// the whole map full screen. Both draw through the page of the "MAP_X" texture.
#pragma once

#include <cstdint>

#include "platform/maths.h"

constexpr int OVERHEAD_MAP_NAME_LENGTH = 256;

// Empty: the city's own map.
extern char OverheadMapName[OVERHEAD_MAP_NAME_LENGTH];

constexpr int OVERHEAD_MAP_PALETTE = 23;
constexpr int OVERHEAD_MAP_HEADER_BYTES = 54;  // file header and info header
constexpr int OVERHEAD_MAP_PALETTE_BYTES = 1024;
constexpr int OVERHEAD_MAP_PIXELS_AT = OVERHEAD_MAP_HEADER_BYTES + OVERHEAD_MAP_PALETTE_BYTES;
// Larger maps are refused rather than allocated from a damaged header.
constexpr int32_t OVERHEAD_MAP_SIDE_LIMIT = 4096;
constexpr int RADAR_WINDOW_SIDE = 128;
constexpr int MAP_PAGE_SIDE = 256;
constexpr int OVERHEAD_MAP_CITY_COUNT = 7;

// 1 after a map file was opened; the pixels are 8-bit, or 16-bit when the back-end emulates 8-bit
// textures (OverheadMapPixelBytes 2). No pixels: no radar and no full map.
extern int32_t OverheadMapWidth, OverheadMapHeight, OverheadMapLoaded, OverheadMapPixelBytes;
// The part of the map the full-screen view shows.
extern int32_t MapAreaX, MapAreaY, MapAreaWidth, MapAreaHeight;
// The map cell of the last radar window; -1 forces a refresh.
extern int32_t RadarLastCellX, RadarLastCellZ;
extern int32_t RadarFlash;  // 0..127, the pursuit flash phase
// One page image, 8-bit or 16-bit, in which map pages are built.
extern uint16_t MapPageBuffer[MAP_PAGE_SIDE * MAP_PAGE_SIDE];

struct MAP_CELL {
    int32_t column, row;
};

// The map name of a city, or NULL when it has none.
const char* GetCityMapName(int city);
// The map pixel of a world point (x, z), truncating toward zero as the radar does.
MAP_CELL GetOverheadMapCell(int32_t x, int32_t z, int32_t width, int32_t height);

void LoadOverheadMap();
void FreeOverheadMap();

// ---- The radar ------------------------------------------------------------------------------

void UpdateRadarTexture(int force);
// The window whose top-left map pixel is (left, top) into an image of MAP_PAGE_SIDE columns;
// map pixels outside the map take palette entry 0.
void CopyRadarWindow8(uint8_t* to, int32_t left, int32_t top);
void CopyRadarWindow16(uint16_t* to, int32_t left, int32_t top);
void DrawRadar();
void DrawCopIndicators();
void DrawCopIndicator(int32_t bearing, int32_t intensity);

FLOAT_POINT WorldToRadar(float x, float z);
// Offsets (x, z) from the player in world units to radar points.
void WorldToRadarPoints(const int32_t (*offsets)[2], FLOAT_POINT* out, int n);
// Sine and cosine of the radar's turn (north up with the overhead-view cheat).
void GetRadarTurn(int32_t angle, float* s, float* c);
int FindNearestRadarTarget();

// ---- The full-screen map ---------------------------------------------------------------------

void DrawFullscreenMap();
FLOAT_POINT MapToScreen(float mapX, float mapY);
FLOAT_POINT WorldToMapScreen(float x, float z);
void RotatePoints(const FLOAT_POINT* points, FLOAT_POINT* out, int n, FLOAT_POINT centre, int32_t angle);
