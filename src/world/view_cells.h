// The map cells visible from a cell (lump 14, the PVS): for each map cell a window map of the
// 31 x 31 cells around it, one byte per cell, 1 visible and 0 hidden, row-major; the byte of the
// cell at offset (dx, dz) is (dz + 15) x 31 + (dx + 15). The camera's window is decoded every
// tick and answers the visibility questions of lights, cars and effects.
#pragma once

#include <cstdint>
#include <cstdio>

constexpr int32_t VIEW_RADIUS_CELLS = 45000 / 3000;
constexpr int32_t VIEW_WINDOW_SIDE = 2 * VIEW_RADIUS_CELLS + 1;
constexpr int32_t VIEW_WINDOW_CELLS = VIEW_WINDOW_SIDE * VIEW_WINDOW_SIDE;
// The runs are laid out in whole bytes of eight cells, and cover one cell more when the window
// is not a multiple of eight: a window buffer holds that many bytes.
constexpr int32_t PVS_WINDOW_BYTES = VIEW_WINDOW_CELLS + (VIEW_WINDOW_CELLS % 8 ? 1 : 0);

// ---- Lump 14 -------------------------------------------------------------------------------
// 16 unused bytes; one int32 per region: the byte offset, from the block's start, of the
// region's cell table; the cell table: one int32 per cell of the region, row-major, whose low
// 30 bits are the offset from the table's start of the cell's runs (0: all visible); the runs:
// u8 n, then n x 8 visible cells; u8 m, then m bytes of one cell per bit from the lowest bit up;
// again, until the window is covered.
constexpr int32_t PVS_BLOCK_HEAD_BYTES = 16;
constexpr uint32_t PVS_CELL_OFFSET_MASK = 0x3fffffff;

// The level's PVS block and its length; null when the level has none (all visible).
extern void* VisibilityBlock;
extern int32_t VisibilityBytes;

// The camera's window map and its cell; CameraPVS is null while no level is loaded.
extern const uint8_t* CameraPVS;
extern int32_t CameraCellX, CameraCellZ;

// Lump reader (the level file's lump 14); see world/level.h.
int LoadVisibility(FILE* file, int32_t size);

// The map cell coordinate of a world coordinate: trunc((world + half extent) / 3000); a
// coordinate far outside any map (or not a number) gives a cell far outside too.
int32_t GetCellCoordinate(float world, int32_t halfExtent);

void SetAllVisible(uint8_t* windowMap);
// Decodes the window map of one cell (index within the region). Without a PVS block, for an
// entry of 0 and for a region or cell the block does not hold, every cell is visible; damaged
// runs make every cell visible too and are logged once per level.
void DecodeCellPVS(int region, int cellInRegion, uint8_t* windowMap);
// Finds the position's cell, returns it through the pointers and decodes its window map.
void GetPositionPVS(const float position[3], uint8_t* windowMap, int32_t* cellX, int32_t* cellZ);
// Decodes the camera's window map from CameraPosition into CameraPVS.
void UpdateCameraPVS();

// 1 when the position's cell is within the view radius of the centre cell and marked in the
// map. Without a map every position counts as visible.
int IsPositionVisible(const float* position, const uint8_t* pvs, int32_t cellX, int32_t cellZ);
int IsCellVisible(int32_t cellIndex, const uint8_t* pvs, int32_t cellX, int32_t cellZ);
