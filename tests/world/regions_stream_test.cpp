// Streaming the map regions as the focus and the camera move across a 3 x 3 map of 40-cell
// regions, frame by frame: which regions are resident in which slot, what each slot unpacked,
// which road tile answers, and which cells the camera sees.
#include <gtest/gtest.h>

#include <array>
#include <set>

#include "frontend/gvars.h"
#include "missions/MScript.h"
#include "platform/gameloop.h"
#include "platform/maths.h"
#include "roads_fixture.h"
#include "world/car_lights.h"
#include "world/light_sprites.h"
#include "world/lighting.h"
#include "world/map.h"
#include "world/map_reset.h"
#include "world/smashables.h"
#include "world/view_cells.h"

namespace {

constexpr int32_t SIDE = 40;
constexpr int32_t REGIONS = 3;
constexpr int32_t CELLS = SIDE * REGIONS;
constexpr int32_t TILE = 2 * SIDE;
constexpr int32_t STATICS = 2;

// The map cell whose links each region's cell map starts: different per region.
int32_t LinkedCell(int region) { return (region * 37 + 5) % (SIDE * SIDE); }
// Road region q (rows from the +z edge) holds road q in every cell.
int32_t RoadRegionOf(int mapRegion) { return mapRegion % REGIONS + (REGIONS - 1 - mapRegion / REGIONS) * REGIONS; }

MAP_REGION_SPEC MakeRegion(int region) {
    MAP_REGION_SPEC spec;
    // Cell -> region object 0 -> static object 1.
    spec.links = {{uint16_t(STATICS + 0), 1}, {1, CELL_LINK_END}};
    spec.encoding = CELL_MAP_ENCODING(region % 3);
    if (spec.encoding != CELL_MAP_EMPTY) {
        spec.firstLinks.assign(SIDE * SIDE, CELL_LINK_END);
        spec.firstLinks[size_t(LinkedCell(region))] = 0;
    }
    spec.objects = {{uint16_t(100 + region), region % 2 == 1, float(region), 2.0f, 3.0f, int16_t(-5 - region)}};
    return spec;
}

// A cell's window: hidden where a pattern of the offset and the cell says so.
bool IsSeen(int32_t dx, int32_t dz, int32_t cellIndex) { return ((dx + 15) * 7 + (dz + 15) + cellIndex) % 5 != 0; }

PVS_WINDOW MakeWindow(int32_t cellIndex) {
    PVS_WINDOW window(VIEW_WINDOW_CELLS);
    for (int32_t dz = -15; dz <= 15; dz++)
        for (int32_t dx = -15; dx <= 15; dx++) window[size_t((dz + 15) * 31 + dx + 15)] = IsSeen(dx, dz, cellIndex);
    return window;
}

struct STEP {
    int32_t cellX, cellZ;
    std::array<int32_t, 4> slots;
};

// Start in the middle region, wander to its low corner, across to the high side, to the map's
// far corner, jump to the other corner and step north.
const STEP Steps[] = {
    {60, 60, {-1, -1, -1, 4}},  // 20 cells in from both low edges: no neighbour
    {59, 60, {-1, -1, 3, 4}},   // inside the west band
    {59, 59, {0, 1, 3, 4}},     // the corner: x, z and the diagonal
    {61, 61, {8, 7, 5, 4}},     // past the high band on both axes
    {80, 61, {8, 7, 5, 4}},     // into region 5: everything needed is there
    {119, 119, {8, 7, 5, 4}},   // the map's corner: nothing beyond it
    {5, 5, {0, 7, 5, 4}},       // a jump: the new region comes in although no band led to it
    {5, 25, {0, 7, 3, 4}},      // north band of region 0
};

class RegionStreamTest : public testing::Test {
protected:
    void SetUp() override {
        InvCellSize = 1.0f / 3000.0f;
        AllocRegionData();
        AllocRoadTiles();
        MAP_LUMP_SPEC map{MakeMapHeader(CELLS, CELLS, SIDE), {{7, 0, 0, 0, 0}, {8, 1, 1, 1, 1024}}, {}};
        for (int r = 0; r < REGIONS * REGIONS; r++) map.regions.push_back(MakeRegion(r));
        ASSERT_EQ(FeedLump(LoadMapCells, EncodeMapLump(map)).result, 1);
        std::vector<ROAD_ID_TILE> ids;
        std::vector<CELL_INFO_TILE> info;
        std::vector<ROAD_INFO> roads(REGIONS * REGIONS);
        for (int q = 0; q < REGIONS * REGIONS; q++) {
            ids.emplace_back(size_t(TILE * TILE), uint16_t(q));
            info.emplace_back(size_t(TILE * TILE), uint32_t(10 * q));
        }
        ASSERT_EQ(FeedLump(LoadRoadIds, EncodeRoadIdLump(2 * CELLS, 2 * CELLS, ids)).result, 1);
        ASSERT_EQ(FeedLump(LoadCellInfo, EncodeCellInfoLump(2 * CELLS, 2 * CELLS, info)).result, 1);
        ASSERT_EQ(FeedLump(LoadRoads, EncodeRoadsLump(roads)).result, 1);
        std::vector<std::vector<PVS_WINDOW>> pvs(REGIONS * REGIONS, std::vector<PVS_WINDOW>(SIDE * SIDE));
        for (const STEP& step : Steps) {
            const int region = step.cellX / SIDE + step.cellZ / SIDE * REGIONS;
            pvs[size_t(region)][size_t(step.cellZ % SIDE * SIDE + step.cellX % SIDE)] = MakeWindow(step.cellX + step.cellZ * CELLS);
        }
        ASSERT_EQ(FeedLump(LoadVisibility, EncodeVisibilityLump(pvs)).result, 1);
    }
    void TearDown() override {
        FreeMapRegions();
        FreeRegionData();
        FreeRoadTiles();
    }

    // Puts the player's car and the camera at the centre of a map cell.
    static void MoveTo(int32_t cellX, int32_t cellZ) {
        const int32_t x = cellX * 3000 - CELLS * 1500 + 1500, z = cellZ * 3000 - CELLS * 1500 + 1500;
        Cars[PLAYER_CAR].position[0] = x;
        Cars[PLAYER_CAR].position[2] = z;
        CameraPosition.x = float(x);
        CameraPosition.z = float(z);
    }

    TestDirectory directory;
};

void ExpectSlotHolds(int slot, int region) {
    const int32_t* cells = RegionCells + slot * SIDE * SIDE;
    const int32_t firstLink = REGION_LINK_LIMIT * slot;
    for (int32_t c = 0; c < SIDE * SIDE; c++) {
        const bool linked = region % 3 != 0 && c == LinkedCell(region);
        ASSERT_EQ(cells[c], linked ? firstLink : -1) << "slot " << slot << " cell " << c;
    }
    const CELL_LINK* links = CellObjectLinks + firstLink;
    EXPECT_EQ(links[0].object, STATICS + REGION_OBJECT_LIMIT * slot);
    EXPECT_EQ(links[0].next, firstLink + 1);
    EXPECT_EQ(links[1].object, 1);
    EXPECT_EQ(links[1].next, -1);
    const CELL_OBJECT& object = CellObjects[STATICS + REGION_OBJECT_LIMIT * slot];
    EXPECT_EQ(object.model, 100 + region);
    EXPECT_EQ(object.hidden, region % 2);
    EXPECT_EQ(object.rotation, -5 - region);
    EXPECT_EQ(object.x, float(region));
}

TEST_F(RegionStreamTest, RegionsComeAndGoFrameByFrame) {
    MoveTo(Steps[0].cellX, Steps[0].cellZ);
    InitMapRegions();
    EXPECT_EQ(FocusMapPosition.previousRegion, -1);
    for (const STEP& step : Steps) {
        SCOPED_TRACE(testing::Message() << "focus cell " << step.cellX << ", " << step.cellZ);
        MoveTo(step.cellX, step.cellZ);
        DrawMap(0);
        EXPECT_EQ(FocusMapPosition.region, step.cellX / SIDE + step.cellZ / SIDE * REGIONS);
        for (int slot = 0; slot < REGION_SLOTS; slot++) {
            EXPECT_EQ(ResidentRegions[slot], step.slots[size_t(slot)]) << "slot " << slot;
            if (step.slots[size_t(slot)] >= 0) ExpectSlotHolds(slot, step.slots[size_t(slot)]);
        }
        // Every road cell answers from its own region's tile, or not at all.
        const std::set<int32_t> resident(step.slots.begin(), step.slots.end());
        for (int region = 0; region < REGIONS * REGIONS; region++) {
            const int32_t x = (region % REGIONS) * SIDE * 3000 - CELLS * 1500 + 4500;
            const int32_t z = (region / REGIONS) * SIDE * 3000 - CELLS * 1500 + 4500;
            const uint16_t expected = resident.count(region) ? uint16_t(RoadRegionOf(region)) : ROAD_ID_NONE;
            EXPECT_EQ(GetRoadAtPosition(x, z), expected) << "region " << region;
        }
    }
}

TEST_F(RegionStreamTest, TheCameraSeesWhatItsCellsWindowSays) {
    MoveTo(Steps[0].cellX, Steps[0].cellZ);
    InitMapRegions();
    for (const STEP& step : Steps) {
        SCOPED_TRACE(testing::Message() << "camera cell " << step.cellX << ", " << step.cellZ);
        MoveTo(step.cellX, step.cellZ);
        DrawMap(0);
        ASSERT_NE(CameraPVS, nullptr);
        EXPECT_EQ(CameraCellX, step.cellX);
        EXPECT_EQ(CameraCellZ, step.cellZ);
        const int32_t cell = step.cellX + step.cellZ * CELLS;
        for (int32_t dz = -16; dz <= 16; dz++) {
            for (int32_t dx = -16; dx <= 16; dx++) {
                // West or south of the map the cells are cut by truncation toward zero.
                if (step.cellX + dx < 0 || step.cellZ + dz < 0) continue;
                const float point[3] = {CameraPosition.x + 3000.0f * float(dx), 0.0f, CameraPosition.z + 3000.0f * float(dz)};
                const bool inWindow = dx >= -15 && dx <= 15 && dz >= -15 && dz <= 15;
                ASSERT_EQ(IsPositionVisible(point, CameraPVS, CameraCellX, CameraCellZ), inWindow && IsSeen(dx, dz, cell))
                    << dx << ", " << dz;
            }
        }
    }
    // A cell whose entry is 0 sees its whole window.
    MoveTo(30, 30);
    DrawMap(0);
    const float near[3] = {CameraPosition.x + 3000.0f * 15, 0.0f, CameraPosition.z - 3000.0f * 15};
    EXPECT_EQ(IsPositionVisible(near, CameraPVS, CameraCellX, CameraCellZ), 1);
}

TEST_F(RegionStreamTest, ResetReloadsTheFocusAndItsNeighbours) {
    MoveTo(59, 59);
    InitMapRegions();
    EmptyRegionSlots();
    EXPECT_EQ(GetRoadAtPosition(Cars[PLAYER_CAR].position[0], Cars[PLAYER_CAR].position[2]), ROAD_ID_NONE);
    ResetMapRegions();
    const std::array<int32_t, 4> expected = {0, 1, 3, 4};
    for (int slot = 0; slot < REGION_SLOTS; slot++) EXPECT_EQ(ResidentRegions[slot], expected[size_t(slot)]);
    EXPECT_EQ(GetRoadAtPosition(Cars[PLAYER_CAR].position[0], Cars[PLAYER_CAR].position[2]), RoadRegionOf(4));
}

// A level starts without the lamp flares the last one left waiting; the trails themselves stay.
TEST_F(RegionStreamTest, ALevelStartEmptiesTheLampFlareLists) {
    MoveTo(59, 59);
    LampSpriteCount = 12;
    LampTrailKeyCount = 3;
    LampTrails[4].inUse = 1;
    LampTrails[4].key = 77;
    InitMapRegions();
    EXPECT_EQ(LampSpriteCount, 0);
    EXPECT_EQ(LampTrailKeyCount, 0);
    EXPECT_EQ(LampTrails[4].inUse, 0);
    EXPECT_EQ(LampTrails[4].key, 77u);
    LampTrails[4] = TRAIL_SLOT{};
}

// A model one mission hid (DISABLEMODEL) is drawn and collides again in the next level; a reset
// of the regions within the level keeps what the mission set.
TEST_F(RegionStreamTest, EveryLevelStartsWithEveryModelEnabled) {
    MoveTo(59, 59);
    InitMapRegions();
    EXPECT_EQ(SetModelEnabled(7, 0), 1);
    ResetMapRegions();
    EXPECT_EQ(IsModelEnabled(7), 0) << "within the level the model stays hidden";
    InitMapRegions();
    EXPECT_EQ(IsModelEnabled(7), 1) << "the next level start enables it";
}

TEST_F(RegionStreamTest, TheFocusFollowsTheChaseTheFlyByOrThePlayer) {
    const auto cellOf = [](int32_t cell) { return cell * 3000 - CELLS * 1500 + 1500; };
    MoveTo(10, 10);  // the player and the camera in region 0
    Cars[LEAD_CAR].position[0] = cellOf(110);
    Cars[LEAD_CAR].position[2] = cellOf(110);  // the chase car in region 8
    struct CASE {
        int32_t chase, training, trainingMode, flyBy;
        int region;
    } cases[] = {
        {0, 0, 0, 0, 0}, {1, 0, 0, 0, 8}, {1, 1, 1, 0, 8}, {1, 1, 2, 0, 0}, {1, 0, 0, 1, 0},
    };
    for (const CASE& c : cases) {
        ChasePlayback = c.chase, TrainingGame = c.training, TrainingMode = c.trainingMode, FlyByActive = c.flyBy;
        UpdateMapFocus(0);
        EXPECT_EQ(FocusMapPosition.region, c.region) << c.chase << c.training << c.trainingMode << c.flyBy;
        EXPECT_EQ(CameraMapPosition.region, 0);
        EXPECT_GE(FindRegionSlot(c.region), 0);
    }
    ChasePlayback = TrainingGame = TrainingMode = FlyByActive = 0;
}

TEST_F(RegionStreamTest, StaticObjectsAndTheLevelLight) {
    EXPECT_EQ(StaticObjectCount, STATICS);
    EXPECT_EQ(CellObjects[1].model, 8);
    EXPECT_EQ(CellObjects[1].rotation, 1024);
    EXPECT_EQ(CellObjects[1].w, 1.0f);
    EXPECT_EQ(CellObjects[0].frameStamp, 0);
    EXPECT_EQ(RoadTileSize, TILE);
    EXPECT_EQ(MapRegionsAcross, REGIONS);
    EXPECT_EQ(AmbientLight, 0.5f);
    EXPECT_FLOAT_EQ(LightDirection.y, -1.0f);
}

}  // namespace
