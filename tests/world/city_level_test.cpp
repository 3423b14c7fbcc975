// The sample city through the game's own readers: its map and road lumps load, every region
// streams in, and a walk over every cell of the grid finds the plan's roads, junctions, lanes
// and ground heights, with a ground tile drawn under every road cell.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <set>
#include <utility>

#include "datakit/city_lumps.h"
#include "datakit/city_meshes.h"
#include "datakit/city_plan.h"
#include "datakit/missions.h"
#include "roads_fixture.h"
#include "vehicles/ground.h"

namespace {

class CityLevelTest : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        BuildCityPlan(CITY_DEFAULT_SEED);
        BuildCityTextures();
        BuildCityModels();
        Roads_ = new CITY_ROAD_LUMPS(EncodeCityRoadLumps());
        Map_ = new LUMP_BYTES(EncodeCityMapLump());
    }
    static void TearDownTestSuite() {
        delete Roads_;
        delete Map_;
    }

    void SetUp() override {
        InvCellSize = 1.0f / 3000.0f;
        AllocRegionData();
        AllocRoadTiles();
        ASSERT_EQ(FeedLump(LoadMapCells, *Map_).result, 1);
        ASSERT_EQ(FeedLump(LoadRoadIds, Roads_->roadIds).result, 1);
        ASSERT_EQ(FeedLump(LoadCellInfo, Roads_->cellInfo).result, 1);
        ASSERT_EQ(FeedLump(LoadRoads, Roads_->roads).result, 1);
        ASSERT_EQ(FeedLump(LoadJunctions, Roads_->junctions).result, 1);
        ASSERT_EQ(FeedLump(LoadRoadBounds, Roads_->roadBounds).result, 1);
        ASSERT_EQ(FeedLump(LoadJunctionPositions, Roads_->junctionPositions).result, 1);
        ASSERT_EQ(FeedLump(LoadGroundPatches, Roads_->groundPatches).result, 1);
        Cars[PLAYER_CAR] = CAR_STATE{};
    }
    void TearDown() override {
        FreeMapRegions();
        FreeRegionData();
        FreeRoadTiles();
    }

    // Streams in map region (rx, rz) alone, the player's car at its middle.
    static void FocusOnRegion(int rx, int rz) {
        const int middle = CITY_REGION_CELLS / 2;
        Cars[PLAYER_CAR].position[0] = ((rx * CITY_REGION_CELLS + middle) * CITY_MAP_CELL_SIZE) - CITY_HALF_WIDTH + 1500;
        Cars[PLAYER_CAR].position[2] = ((rz * CITY_REGION_CELLS + middle) * CITY_MAP_CELL_SIZE) - CITY_HALF_DEPTH + 1500;
        InitMapRegions();
    }

    // The road-grid rows and columns of map region (rx, rz): road rows count from the +z edge.
    static void FirstRoadCellOf(int rx, int rz, int* c0, int* r0) {
        const int side = CITY_REGION_CELLS * CITY_MAP_CELL_SIZE / CITY_ROAD_CELL_SIZE;
        *c0 = rx * side;
        *r0 = (CITY_REGIONS_DOWN - 1 - rz) * side;
    }

    static CITY_ROAD_LUMPS* Roads_;
    static LUMP_BYTES* Map_;
    TestDirectory directory;
};

CITY_ROAD_LUMPS* CityLevelTest::Roads_;
LUMP_BYTES* CityLevelTest::Map_;

constexpr int REGION_ROAD_SIDE = CITY_REGION_CELLS * CITY_MAP_CELL_SIZE / CITY_ROAD_CELL_SIZE;

TEST_F(CityLevelTest, TheGridAndMapHaveTheCitysSize) {
    EXPECT_EQ(MapCellsAcross, CITY_MAP_CELLS_ACROSS);
    EXPECT_EQ(MapCellSize, 3000);
    EXPECT_EQ(MapRegionCount, CITY_REGIONS_ACROSS * CITY_REGIONS_DOWN);
    EXPECT_EQ(RoadGridWidth, CITY_GRID_WIDTH);
    EXPECT_EQ(RoadGridHeight, CITY_GRID_HEIGHT);
    EXPECT_EQ(RoadTileSize, REGION_ROAD_SIDE);
    EXPECT_EQ(RoadHalfWidth, MapHalfWidth);
    EXPECT_EQ(RoadCount, CityPlan.roadCount);
    EXPECT_EQ(JunctionCount, CityPlan.junctionCount);
    for (int region = 0; region < MapRegionCount; region++) {
        EXPECT_LE(RegionBlocks[region].objectCount, 8192);
        EXPECT_LE(RegionBlocks[region].linkCount, 20480);
        EXPECT_GT(RegionBlocks[region].objectCount, 0);
    }
}

// Every cell of every region, read back through the game's lookups with only that region
// resident: the road id, the ground height at the middle and near the corners, the lane
// direction, and the junction ahead along the road.
TEST_F(CityLevelTest, WalkingTheGridFindsThePlan) {
    for (int rz = 0; rz < CITY_REGIONS_DOWN; rz++)
        for (int rx = 0; rx < CITY_REGIONS_ACROSS; rx++) {
            FocusOnRegion(rx, rz);
            int c0, r0;
            FirstRoadCellOf(rx, rz, &c0, &r0);
            int wrong = 0;
            for (int r = r0; r < r0 + REGION_ROAD_SIDE && wrong < 10; r++)
                for (int c = c0; c < c0 + REGION_ROAD_SIDE && wrong < 10; c++) {
                    const CITY_CELL& cell = CityPlan.cells[r][c];
                    const int32_t x = CityCellCentreX(c), z = CityCellCentreZ(r);
                    const uint16_t id = GetRoadAtPosition(x, z);
                    if (cell.road == CITY_NO_ROAD) {
                        if (id != ROAD_ID_NONE && id != ROAD_ID_PAVEMENT) wrong++, ADD_FAILURE() << c << "," << r;
                    } else if (cell.road & CITY_JUNCTION_CELL) {
                        if (!IsJunctionId(id) || (id & ROAD_ID_JUNCTION_MASK) != (cell.road & 0x3fff))
                            wrong++, ADD_FAILURE() << "junction at " << c << "," << r;
                    } else if (id != cell.road) {
                        wrong++, ADD_FAILURE() << "road at " << c << "," << r << ": " << id;
                    }
                    for (const auto& [dx, dz] : {std::pair{0, 0}, {-700, -700}, {700, 700}, {-700, 700}, {700, -700}}) {
                        const int32_t point[3] = {x + dx, 0, z + dz};
                        const float expected = CityGroundHeightAt(float(point[0]), float(point[2]));
                        const int height = GetGroundHeightInt(point);
                        if (std::fabs(float(height) - expected) > 1.5f)
                            wrong++, ADD_FAILURE() << "ground at " << point[0] << "," << point[2] << ": " << height
                                                   << " for " << expected;
                    }
                    if (cell.ground != CITY_GROUND_LANE) continue;
                    const CITY_ROAD& road = CityPlan.roads[cell.road];
                    const int lane = road.axis == 0 ? c - road.col0 : r - road.row0;
                    const bool forward = (road.laneBits >> lane) & 1;
                    const int direction = road.axis == 0 ? (forward ? 0 : 2) : (forward ? 1 : 3);
                    if (GetLaneDirectionAt(float(x), float(z)) != direction)
                        wrong++, ADD_FAILURE() << "lane at " << c << "," << r;
                    ASSERT_EQ(GetJunctionDistances(x, z, uint8_t(direction)), 0);
                    // Ahead along z is the north end, along x the east end.
                    const int ahead = road.ends[(direction == 0 || direction == 3) ? 0 : 1];
                    if (RoadQuery.junctionAhead != ahead) wrong++, ADD_FAILURE() << "junction ahead at " << c << "," << r;
                }
        }
}

// The map draws a surface under every road and junction cell: the tile's object lies at the
// cell's middle, at the cell's height. (A cell's middle may lie in the next map region: the
// road grid's cells sit half a cell off the map's.)
TEST_F(CityLevelTest, EveryRoadCellHasAGroundTileAtItsHeight) {
    std::set<std::pair<int, int>> tiles;
    for (int rz = 0; rz < CITY_REGIONS_DOWN; rz++)
        for (int rx = 0; rx < CITY_REGIONS_ACROSS; rx++) {
            FocusOnRegion(rx, rz);
            const int slot = (rx & 1) | ((rz & 1) << 1);
            for (int cell = 0; cell < MapRegionSize * MapRegionSize; cell++)
                for (int link = RegionCells[slot * MapRegionSize * MapRegionSize + cell]; link >= 0;
                     link = CellObjectLinks[link].next) {
                    const CELL_OBJECT& o = CellObjects[CellObjectLinks[link].object];
                    if (o.model != CITY_MODEL_LANE && o.model != CITY_MODEL_LANE_RAMP && o.model != CITY_MODEL_JUNCTION)
                        continue;
                    const int c = CityColumnAt(int32_t(o.x)), r = CityRowAt(int32_t(o.z));
                    EXPECT_NEAR(-o.y, float(CityCellHeight(c, r)), 0.5f);
                    tiles.insert({c, r});
                }
        }
    for (int r = 0; r < CITY_GRID_HEIGHT; r++)
        for (int c = 0; c < CITY_GRID_WIDTH; c++)
            if (CityPlan.cells[r][c].road != CITY_NO_ROAD) {
                EXPECT_TRUE(tiles.count({c, r})) << "no tile under " << c << "," << r;
            }
}

// A car is tested only against the objects of its own map cell, so a building is linked from
// every map cell its footprint touches, corners included, and its model has a collision box.
TEST_F(CityLevelTest, BuildingsAreInEveryCellTheyCover) {
    for (int rz = 0; rz < CITY_REGIONS_DOWN; rz++)
        for (int rx = 0; rx < CITY_REGIONS_ACROSS; rx++) {
            FocusOnRegion(rx, rz);
            for (int i = 0; i < CityPlan.buildingCount; i++) {
                const CITY_BUILDING& b = CityPlan.buildings[i];
                const uint16_t model = CityBuildingModels[size_t(i)];
                ASSERT_FALSE(CityModels[model].boxes.empty());
                const float x = float(CityCellCentreX(b.col0) + CityCellCentreX(b.col1)) / 2;
                const float z = float(CityCellCentreZ(b.row0) + CityCellCentreZ(b.row1)) / 2;
                for (const auto& [c, r] : {std::pair{b.col0, b.row0}, {b.col1, b.row0}, {b.col0, b.row1}, {b.col1, b.row1}}) {
                    const float px = float(CityCellCentreX(c) + (c == b.col0 ? -700 : 700));
                    const float pz = float(CityCellCentreZ(r) + (r == b.row0 ? 700 : -700));
                    const int column = int((px + float(MapHalfWidth)) * InvCellSize);
                    const int row = int((pz + float(MapHalfDepth)) * InvCellSize);
                    if (column / MapRegionSize != rx || row / MapRegionSize != rz) continue;
                    const int slot = (rx & 1) | ((rz & 1) << 1);
                    const int index = slot * MapRegionSize * MapRegionSize + (column - rx * MapRegionSize) +
                                      (row - rz * MapRegionSize) * MapRegionSize;
                    bool found = false;
                    for (int link = RegionCells[index]; link >= 0 && !found; link = CellObjectLinks[link].next) {
                        const CELL_OBJECT& o = CellObjects[CellObjectLinks[link].object];
                        found = o.model == model && o.x == x && o.z == z;
                    }
                    EXPECT_TRUE(found) << "building " << i << " missing from the cell at " << px << "," << pz;
                }
            }
        }
}

// The start of the free drive lies on a lane the game sees running along the start heading.
TEST_F(CityLevelTest, TheStartIsOnARoadTheGameKnows) {
    const CITY_START& s = CityPlan.start;
    Cars[PLAYER_CAR].position[0] = s.x;
    Cars[PLAYER_CAR].position[2] = s.z;
    InitMapRegions();
    EXPECT_EQ(GetRoadAtPosition(s.x, s.z), s.road);
    EXPECT_EQ(GetLaneDirectionAt(float(s.x), float(s.z)), s.heading / 1024);
}

// The kit's free drive of city 0 loads this city and starts the player where the plan says,
// with the police about.
TEST_F(CityLevelTest, TheFreeDriveStartsWhereThePlanSays) {
    const char* script = nullptr;
    for (const KIT_MISSION& mission : KitMissions)
        if (mission.number == KIT_FREE_DRIVE_MISSION) script = mission.text;
    ASSERT_NE(script, nullptr);
    const std::string text = script;
    EXPECT_NE(text.find("LOADMAP \"MIAMI_01.LEV\""), std::string::npos);
    int x = 0, z = 0, heading = -1, cops = 0;
    ASSERT_EQ(std::sscanf(text.c_str() + text.find("SETPLAYERPOSITION"), "SETPLAYERPOSITION %d %d", &x, &z), 2);
    ASSERT_EQ(std::sscanf(text.c_str() + text.find("SETPLAYERYROTATION"), "SETPLAYERYROTATION %d", &heading), 1);
    ASSERT_EQ(std::sscanf(text.c_str() + text.find("SET MAX_COPS"), "SET MAX_COPS %d", &cops), 1);
    EXPECT_EQ(x, CityPlan.start.x);
    EXPECT_EQ(z, CityPlan.start.z);
    EXPECT_EQ(heading, CityPlan.start.heading);
    EXPECT_GT(cops, 0);
}

}  // namespace
