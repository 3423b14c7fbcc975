// Which objects a drawing pass takes, and into which list: the cells of the span record of the
// camera's heading that its window marks visible (or the whole window for the free camera),
// each object once, hidden and disabled objects skipped, every level index checked.
#include <algorithm>

#include "mapdraw_fixture.h"
#include "world/daynight.h"

namespace mapdraw {
namespace {

constexpr uint16_t LATE = 0x08;
constexpr uint16_t SEA = 0x80;
constexpr uint16_t GROUND_SHADOW = 0x800;
constexpr uint16_t ALPHA = 0x1000;
constexpr uint16_t TRANSLUCENT = 0x40;
constexpr uint32_t OWN_PALETTE = 0x02;
constexpr uint32_t NIGHT_ONLY = 0x800;

bool Has(const std::vector<CELL_OBJECT*>& list, const CELL_OBJECT* object) {
    return std::count(list.begin(), list.end(), object) == 1;
}

// The window of the camera's cell (20, 20) with one cell ahead hidden.
PVS_WINDOW WindowHiding(int32_t dx, int32_t dz) {
    PVS_WINDOW window(VIEW_WINDOW_CELLS, 1);
    window[size_t((dz + 15) * 31 + dx + 15)] = 0;
    return window;
}

class MapVisit : public MapScene {
protected:
    // Objects of late models, which the pass lists without drawing: the list shows what it took.
    SCENE Scene() {
        SCENE scene;
        scene.models = {Box(LATE), Box(LATE)};
        scene.objects = {
            {CENTRE, CENTRE + 5, 0},                                  // 0 ahead
            {CENTRE, CENTRE - 5, 0},                                  // 1 behind
            {CENTRE, CENTRE + 8, 0, 0, 0, false, {{CENTRE + 1, CENTRE + 8}}},  // 2 in two cells ahead
            {CENTRE + 2, CENTRE + 6, 0, 0, 0, true},                  // 3 hidden
            {CENTRE, CENTRE + 7, 0},                                  // 4 in the cell the window hides
            {CENTRE, CENTRE + 9, 1},                                  // 5 of a model switched off
            {CENTRE + 15, CENTRE + 15, 0},                            // 6 in the window's corner ahead
            {CENTRE - 15, CENTRE - 15, 0},                            // 7 in the corner behind
        };
        scene.windows[CENTRE + CENTRE * SIDE] = WindowHiding(0, 7);
        return scene;
    }
};

TEST_F(MapVisit, TheSpansAndTheWindowChooseTheObjects) {
    Load(Scene());
    PlaceCamera(CENTRE, CENTRE, 0);
    InitMapRegions();
    SetModelEnabled(1, 0);
    DrawFrame();
    const std::vector<CELL_OBJECT*> late = Listed(LateObjects);
    EXPECT_TRUE(Has(late, Object(0)));
    EXPECT_FALSE(Has(late, Object(1))) << "behind the camera";
    EXPECT_TRUE(Has(late, Object(2))) << "listed once although two cells name it";
    EXPECT_TRUE(Has(late, Object(6))) << "45 degrees off the heading, inside the frustum table's 55";
    EXPECT_EQ(late.size(), 3u);
    for (int j : {0, 2, 5}) EXPECT_EQ(Object(j)->frameStamp, RenderFrameCount) << "object " << j << " is stamped";
    EXPECT_NE(Object(3)->frameStamp, RenderFrameCount) << "hidden objects are passed over";
    // Heading 2048 looks back along -z.
    PlaceCamera(CENTRE, CENTRE, 2048);
    DrawFrame();
    EXPECT_EQ(Listed(LateObjects), (std::vector<CELL_OBJECT*>{Object(7), Object(1)}));
}

// The free camera takes every cell of the window, the far row and column included, ignoring
// the spans and the window map.
TEST_F(MapVisit, TheFreeCameraTakesTheWholeWindow) {
    Load(Scene());
    PlaceCamera(CENTRE, CENTRE, 0);
    InitMapRegions();
    CameraMode = CAMERA_FREE;
    DrawFrame();
    CameraMode = CAMERA_CHASE;
    const std::vector<CELL_OBJECT*> late = Listed(LateObjects);
    for (int j : {0, 1, 2, 4, 5, 6, 7}) EXPECT_TRUE(Has(late, Object(j))) << "object " << j;
    EXPECT_FALSE(Has(late, Object(3)));
    EXPECT_EQ(late.size(), 7u);
}

TEST_F(MapVisit, EachClassGoesToItsList) {
    SCENE scene;
    scene.models = {Box(SEA),  Box(GROUND_SHADOW), Box(ALPHA), Box(LATE),
                    Box(0, OWN_PALETTE), Box(TRANSLUCENT), Box(0), Box(0, NIGHT_ONLY)};
    for (uint16_t m = 0; m < scene.models.size(); m++) scene.objects.push_back({CENTRE, CENTRE + 4 + m, m});
    Load(scene);
    PlaceCamera(CENTRE, CENTRE, 0);
    InitMapRegions();
    DrawFrame();
    EXPECT_EQ(Listed(SeaObjects), std::vector<CELL_OBJECT*>{Object(0)});
    EXPECT_EQ(Listed(ShadowObjects), std::vector<CELL_OBJECT*>{Object(1)});
    EXPECT_EQ(Listed(AlphaObjects), std::vector<CELL_OBJECT*>{Object(2)});
    EXPECT_EQ(Listed(LateObjects), std::vector<CELL_OBJECT*>{Object(3)});
    EXPECT_EQ(Listed(PaletteObjects), std::vector<CELL_OBJECT*>{Object(4)});
    for (int j = 0; j < 8; j++) EXPECT_EQ(Object(j)->frameStamp, RenderFrameCount) << "object " << j;
}

// The loader decides lit-only-at-night models for the time of day the level started in; the
// drawing follows the time of day as it is now.
TEST_F(MapVisit, NightOnlyModelsFollowTheTimeOfDay) {
    SCENE scene;
    scene.models = {Box(0, NIGHT_ONLY), Box(LATE, NIGHT_ONLY), Box(0)};
    Load(scene);
    EXPECT_EQ(ModelDrawClass[0], DRAW_HIDDEN);
    EXPECT_EQ(CurrentDrawClass(0), DRAW_HIDDEN);
    Night = 1;
    ASSERT_EQ(NightOnlyModelsShown(), 1);
    EXPECT_EQ(CurrentDrawClass(0), DRAW_AT_ONCE);
    EXPECT_EQ(CurrentDrawClass(1), DRAW_LATE) << "a class of its own keeps it";
    EXPECT_EQ(CurrentDrawClass(2), DRAW_AT_ONCE);
    // Loaded at night and then day breaks.
    Load(scene);
    EXPECT_EQ(ModelDrawClass[0], DRAW_AT_ONCE);
    Night = 0;
    EXPECT_EQ(CurrentDrawClass(0), DRAW_HIDDEN);
}

TEST_F(MapVisit, AFullListDropsTheRest) {
    SCENE scene;
    scene.models = {Box(LATE, 0, 10.0f)};
    for (int j = 0; j < DRAW_LIST_LIMIT + 76; j++) scene.objects.push_back({CENTRE, CENTRE + 3, 0});
    Load(scene);
    PlaceCamera(CENTRE, CENTRE, 0);
    InitMapRegions();
    DrawFrame();
    EXPECT_EQ(LateObjects.count, DRAW_LIST_LIMIT);
    EXPECT_EQ(Object(DRAW_LIST_LIMIT + 75)->frameStamp, RenderFrameCount);
}

// Model numbers the level does not have, damaged chains and a camera over a region no slot
// holds draw nothing and read nothing outside the tables.
TEST_F(MapVisit, IndicesFromTheLevelAreChecked) {
    SCENE scene;
    scene.models = {Box(LATE)};
    scene.objects = {{CENTRE, CENTRE + 3, 700}, {CENTRE, CENTRE + 4, 0}, {CENTRE, CENTRE + 5, 0}};
    scene.regionsAcross = 3;
    Load(scene);
    PlaceCamera(CENTRE, CENTRE, 0);
    InitMapRegions();
    ASSERT_EQ(ResidentRegions[0], 0);
    DrawFrame();
    EXPECT_EQ(Listed(LateObjects), (std::vector<CELL_OBJECT*>{Object(1), Object(2)}));
    // A chain that loops on itself ends; a link naming an object past the slots ends its cell.
    const int32_t second = RegionCells[(CENTRE + 4) * SIDE + CENTRE], third = RegionCells[(CENTRE + 5) * SIDE + CENTRE];
    CellObjectLinks[second].next = second;
    CellObjectLinks[third].object = StaticObjectCount + REGION_SLOTS * REGION_OBJECT_LIMIT;
    DrawFrame();
    EXPECT_EQ(Listed(LateObjects), std::vector<CELL_OBJECT*>{Object(1)});
    CellObjectLinks[third].object = -1;
    DrawFrame();
    EXPECT_EQ(Listed(LateObjects), std::vector<CELL_OBJECT*>{Object(1)});
    // Region 2 goes to slot 0 too, which holds region 0: a camera over it sees none of region 0.
    PlaceCamera(2 * SIDE + CENTRE, CENTRE, 0);
    CameraPosition.x = CellCentreX(2 * SIDE + CENTRE);
    Cars[PLAYER_CAR].position[0] = int32_t(CellCentreX(CENTRE));
    DrawMap(0);
    ASSERT_EQ(ResidentRegions[0], 0);
    RenderFrameCount++;
    DrawMap(1);
    EXPECT_EQ(LateObjects.count, 0);
}

}  // namespace
}  // namespace mapdraw

namespace mapdraw {
namespace {

struct LitterCase {
    const char* what;
    uint16_t flags;
    uint32_t attributes;
    int objects;
    int32_t afterTwoFrames;
};

// One of every 16 drawn instances: the facing models count afresh every pass, the lamps on
// from pass to pass.
TEST_F(MapScene, LitterSourcesAreEverySixteenthDrawnInstance) {
    const LitterCase cases[] = {
        {"facing models with litter", 0x4000, 0x2000, 20, 4},
        {"lamps with leaves", 0x0400, 0x80, 10, 2},
        {"facing models without litter", 0x4000, 0, 20, 0},
    };
    for (const LitterCase& c : cases) {
        SCOPED_TRACE(c.what);
        SCENE scene;
        scene.models = {Box(c.flags, c.attributes, 20.0f)};
        for (int j = 0; j < c.objects; j++)
            scene.objects.push_back({CENTRE, CENTRE + 2, 0, -20.0f, 0, false, {}, float(j % 5) * 10.0f, 0.0f});
        Load(scene);
        PlaceCamera(CENTRE, CENTRE, 0);
        InitMapRegions();
        ResetLitterSources();
        DrawFrame();
        DrawFrame();
        EXPECT_EQ(LitterSourceCount, c.afterTwoFrames);
        if (c.afterTwoFrames) {
            EXPECT_EQ(LitterSources[0], Object(0));
        }
        FreeMapRegions();
        FreeRegionData();
        FreeRoadTiles();
    }
}

}  // namespace
}  // namespace mapdraw
