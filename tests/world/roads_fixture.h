// Feeding the map and road readers their lumps through a real file, and a small hand-made town
// built from the data kit's encoders: one map region of 8 x 8 map cells, so a road grid of
// 16 x 16 cells (columns west to east, rows north to south):
//
//   row 0        J1 (cols 6-9): arm 2 is road 0 and gives way
//   rows 1-5     pavement col 5 | road 0 cols 6-9, 4 lanes (west two run -z) | pavement col 10
//                | road 4 col 11, 1 lane, no junctions
//   row 6, 9     pavement beside roads 2 and 3; the parking cell at row 9 col 2
//   rows 6-9     J0 (cols 6-9, traffic lights); road 3 rows 7-8 cols 0-5 (one-way -x, parking)
//                and road 2 rows 7-8 cols 10-15 (one-way +x)
//   rows 10-14   road 1 cols 7-8, 2 lanes, a slope rising to the south
//   row 15       J2 (cols 7-8): arm 0 is road 1 and is closed
//
// Ground: road 0 is raised to height 100; (12, 12) holds two triangles turned a quarter; (13, 12)
// a small raised quad in a flat cell; cols 0-1 of rows 12-15 are water, col 14 rough road, and
// (15, 12) a rough slope.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Engine/3dfx/model.h"
#include "Engine/3dfx/screen.h"
#include "datakit/map_lumps.h"
#include "datakit/road_lumps.h"
#include "support/testdir.h"
#include "vehicles/cars.h"
#include "world/level.h"
#include "world/models.h"
#include "world/regions.h"
#include "world/roadbits.h"

// What a reader answered for a lump, and where it left the file.
struct LUMP_FEED {
    int result;
    long consumed;
};

// Writes the bytes to a scratch file in the working directory and hands it to the reader with
// the given size (the bytes' own length for -1).
inline LUMP_FEED FeedLump(LUMP_READER reader, const LUMP_BYTES& bytes, long size = -1) {
    const std::string path = "lump.bin";
    WriteBytes(path, std::string(bytes.begin(), bytes.end()));
    FILE* file = std::fopen(path.c_str(), "rb");
    EXPECT_NE(file, nullptr);
    if (!file) return {0, 0};
    LUMP_FEED feed;
    feed.result = reader(file, int32_t(size == -1 ? long(bytes.size()) : size));
    feed.consumed = std::ftell(file);
    std::fclose(file);
    return feed;
}

namespace town {

constexpr int32_t GRID = 16;
constexpr uint16_t PAVEMENT = ROAD_ID_PAVEMENT;
constexpr uint16_t JUNCTION0 = ROAD_ID_JUNCTION | 0, JUNCTION1 = ROAD_ID_JUNCTION | 1, JUNCTION2 = ROAD_ID_JUNCTION | 2;
// Road-surface models, which are also the ground-patch ids of the cells.
constexpr uint16_t ROAD_MODEL = 4, SLOPE_PATCH = 5, TRIANGLES_PATCH = 6, ISLAND_PATCH = 7, WATER_MODEL = 9,
                   ROUGH_MODEL = 10, ROUGH_SLOPE_PATCH = 11;
constexpr int32_t ROAD0_HEIGHT = 100;

// World x of a column's centre and z of a row's centre.
inline int32_t CentreX(int32_t column) { return column * ROAD_CELL_SIZE - GRID * ROAD_CELL_SIZE / 2; }
inline int32_t CentreZ(int32_t row) { return GRID * ROAD_CELL_SIZE / 2 - row * ROAD_CELL_SIZE; }

inline uint32_t Info(uint16_t model, int32_t baseHeight, int quarterTurns = 0, uint32_t flags = 0) {
    return uint32_t(quarterTurns) << CELL_INFO_TURN_SHIFT | flags | uint32_t(model) << CELL_INFO_PATCH_SHIFT |
           (uint32_t(baseHeight) & CELL_INFO_HEIGHT_MASK);
}

inline void Fill(ROAD_GRID_SPEC& grid, int32_t c0, int32_t c1, int32_t r0, int32_t r1, uint16_t id) {
    for (int32_t r = r0; r <= r1; r++)
        for (int32_t c = c0; c <= c1; c++) grid.ids[size_t(r * GRID + c)] = id;
}
inline void SetInfo(ROAD_GRID_SPEC& grid, int32_t c0, int32_t c1, int32_t r0, int32_t r1, uint32_t info) {
    for (int32_t r = r0; r <= r1; r++)
        for (int32_t c = c0; c <= c1; c++) grid.info[size_t(r * GRID + c)] = info;
}

inline ROAD_GRID_SPEC MakeGrid() {
    ROAD_GRID_SPEC grid{GRID, GRID, GRID, 1, 1, std::vector<uint16_t>(GRID * GRID, ROAD_ID_NONE),
                        std::vector<uint32_t>(GRID * GRID, Info(ROAD_MODEL, 0))};
    Fill(grid, 6, 9, 0, 0, JUNCTION1);
    Fill(grid, 6, 9, 1, 5, 0);
    Fill(grid, 5, 5, 1, 5, PAVEMENT);
    Fill(grid, 10, 10, 1, 5, PAVEMENT);
    Fill(grid, 11, 11, 1, 5, 4);
    Fill(grid, 0, 5, 6, 6, PAVEMENT);
    Fill(grid, 10, 15, 6, 6, PAVEMENT);
    Fill(grid, 0, 5, 9, 9, PAVEMENT);
    Fill(grid, 10, 15, 9, 9, PAVEMENT);
    Fill(grid, 6, 9, 6, 9, JUNCTION0);
    Fill(grid, 0, 5, 7, 8, 3);
    Fill(grid, 10, 15, 7, 8, 2);
    Fill(grid, 7, 8, 10, 14, 1);
    Fill(grid, 7, 8, 15, 15, JUNCTION2);
    SetInfo(grid, 6, 9, 1, 5, Info(ROAD_MODEL, -ROAD0_HEIGHT));
    // The slope rises 300 per cell toward the south; each cell's base height joins it up.
    for (int32_t r = 10; r <= 14; r++) SetInfo(grid, 7, 8, r, r, Info(SLOPE_PATCH, -(300 * (r - 10) + 150)));
    SetInfo(grid, 12, 12, 12, 12, Info(TRIANGLES_PATCH, 0, 1));
    SetInfo(grid, 13, 13, 12, 12, Info(ISLAND_PATCH, -20));
    SetInfo(grid, 0, 1, 12, 15, Info(WATER_MODEL, 0));
    SetInfo(grid, 14, 14, 12, 15, Info(ROUGH_MODEL, -10));
    SetInfo(grid, 15, 15, 12, 12, Info(ROUGH_SLOPE_PATCH, -150));
    SetInfo(grid, 2, 2, 9, 9, Info(ROAD_MODEL, 0, 3, CELL_INFO_PARKING));
    return grid;
}

inline ROAD_INFO MakeRoad(int16_t a, int16_t b, uint8_t lanes, uint8_t directions, int16_t length, uint8_t flags = 0) {
    ROAD_INFO road{};
    road.junctions[0] = a;
    road.junctions[1] = b;
    road.laneCount = lanes;
    road.laneDirections = directions;
    road.length = length;
    road.flags = flags;
    return road;
}

inline std::vector<ROAD_INFO> MakeRoads() {
    return {MakeRoad(1, 0, 4, 0x0c, 5), MakeRoad(0, 2, 2, 0x02, 5), MakeRoad(0, -1, 2, 0x03, 6),
            MakeRoad(0, -1, 2, 0x00, 6, ROAD_FLAG_PARKING), MakeRoad(-1, -1, 1, 0x01, 5)};
}

inline JUNCTION MakeJunction(uint8_t lights, std::vector<std::pair<int, uint16_t>> arms) {
    JUNCTION junction{};
    junction.lights = lights;
    for (JUNCTION_ARM& arm : junction.arms) arm.road = -1;
    for (size_t k = 0; k < arms.size(); k++) {
        if (arms[k].first < 0) continue;
        junction.arms[k].road = int16_t(arms[k].first);
        junction.arms[k].exitCode = arms[k].second;
    }
    return junction;
}

inline std::vector<JUNCTION> MakeJunctions() {
    return {MakeJunction(1, {{0, 0}, {2, 0}, {1, 0}, {3, 0}}), MakeJunction(0, {{-1, 0}, {-1, 0}, {0, 1}, {-1, 0}}),
            MakeJunction(0, {{1, 2}, {-1, 0}, {-1, 0}, {-1, 0}})};
}

inline std::vector<ROAD_BOUNDS> MakeBounds() {
    return {{-2, -7, 1, -3, ROAD_AXIS_Z, {}}, {-1, 2, 0, 6, ROAD_AXIS_Z, {}}, {2, -1, 7, 0, ROAD_AXIS_X, {}},
            {-8, -1, -3, 0, ROAD_AXIS_X, {}}, {3, -7, 3, -3, ROAD_AXIS_Z, {}}};
}

inline GROUND_POLYGON MakePolygon(std::vector<INT_POINT> corners, float k1, float k2, float k3, float ny) {
    GROUND_POLYGON polygon{};
    for (size_t i = 0; i < corners.size(); i++) polygon.corners[i] = corners[i];
    polygon.cornerCount = int32_t(corners.size());
    polygon.k1 = k1;
    polygon.k2 = k2;
    polygon.k3 = k3;
    polygon.ny = ny;
    return polygon;
}

// Corners go round so that the inside is on the right of each edge in (a, b).
inline std::vector<INT_POINT> WholeCell() { return {{-750, -750}, {-750, 750}, {750, 750}, {750, -750}}; }

inline std::vector<GROUND_PATCH_SPEC> MakePatches() {
    const GROUND_POLYGON slope = MakePolygon(WholeCell(), 0.0f, -0.2f, 0.0f, 0.98058f);
    return {{SLOPE_PATCH, {slope}},
            {TRIANGLES_PATCH,
             {MakePolygon({{-750, -750}, {-750, 750}, {750, 750}}, 0.1f, 0.0f, 0.0f, 0.995f),
              MakePolygon({{-750, -750}, {750, 750}, {750, -750}}, 0.0f, 0.0f, -50.0f, 1.0f)}},
            {ISLAND_PATCH, {MakePolygon({{-300, -300}, {-300, 300}, {300, 300}, {300, -300}}, 0.0f, 0.0f, -100.0f, 1.0f)}},
            {ROUGH_SLOPE_PATCH, {slope}}};
}

// The road-surface models the ground reads flags from.
inline MODEL SurfaceModels[MODEL_TABLE_SIZE];

inline void InstallSurfaceModels() {
    for (MODEL& model : SurfaceModels) model = MODEL{};
    SurfaceModels[WATER_MODEL].flags = 0x80;
    SurfaceModels[ROUGH_MODEL].worldFlags = 0x4000;
    SurfaceModels[ROUGH_SLOPE_PATCH].worldFlags = 0x4000;
    for (int i = 0; i < 12; i++) ModelTable[i] = &SurfaceModels[i];
    ModelCount = 12;
}

inline void RemoveSurfaceModels() {
    for (int i = 0; i < 12; i++) ModelTable[i] = nullptr;
    ModelCount = 0;
}

// Reads every lump of the town and streams its region in, the player's car in the middle.
inline void LoadTown(const ROAD_GRID_SPEC& grid = MakeGrid()) {
    InvCellSize = 1.0f / 3000.0f;
    AllocRegionData();
    AllocRoadTiles();
    MAP_LUMP_SPEC map{MakeMapHeader(8, 8, 8), {}, {MAP_REGION_SPEC{}}};
    ASSERT_EQ(FeedLump(LoadMapCells, EncodeMapLump(map)).result, 1);
    ASSERT_EQ(FeedLump(LoadRoadIds, EncodeRoadIdLump(GRID, GRID, CutRoadIdTiles(grid))).result, 1);
    ASSERT_EQ(FeedLump(LoadCellInfo, EncodeCellInfoLump(GRID, GRID, CutCellInfoTiles(grid))).result, 1);
    ASSERT_EQ(FeedLump(LoadRoads, EncodeRoadsLump(MakeRoads())).result, 1);
    ASSERT_EQ(FeedLump(LoadJunctions, EncodeJunctionsLump(MakeJunctions())).result, 1);
    ASSERT_EQ(FeedLump(LoadRoadBounds, EncodeRoadBoundsLump(MakeBounds())).result, 1);
    ASSERT_EQ(FeedLump(LoadGroundPatches, EncodeGroundPatchLump(MakePatches())).result, 1);
    Cars[PLAYER_CAR] = CAR_STATE{};
    InitMapRegions();
    InstallSurfaceModels();
}

inline void UnloadTown() {
    RemoveSurfaceModels();
    FreeMapRegions();
    FreeRegionData();
    FreeRoadTiles();
}

}  // namespace town
