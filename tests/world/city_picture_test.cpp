// The sample city as the kit writes it, loaded by the game's level loader and drawn by the real
// engine through the Glide stand-in from fixed cameras: along the street where the free drive
// starts, down a road toward a junction, high above the start street, and over the quay to the
// sea. The pixels asserted beside each comparison say what the picture must show.
#include "datakit/city_flyby.h"
#include "datakit/city_level.h"
#include "datakit/city_plan.h"
#include "frontend/gvars.h"
#include "mapdraw_fixture.h"
#include "missions/MScript.h"
#include "platform/gameloop.h"
#include "vehicles/flyby.h"
#include "vehicles/ground.h"
#include "world/sidefiles.h"
#include "world/sky.h"

namespace mapdraw {
namespace {

struct Rgb {
    int r, g, b;
};
Rgb Channels(uint16_t p) { return {(p >> 11) << 3, ((p >> 5) & 63) << 2, (p & 31) << 3}; }

class CityPicture : public MapScene {
protected:
    void SetUp() override {
        MapScene::SetUp();
        CurrentCity = 0;
        ASSERT_EQ(WriteCityLevel("."), 1);
        FreePagePalettes();
        LoadPagePalettes("LEVELS\\MIAMI.D3D");
        AllocRegionData();
        AllocRoadTiles();
        ASSERT_EQ(LoadLevel(), 1);
    }
    void TearDown() override {
        FreePagePalettes();
        MapScene::TearDown();
    }

    // A camera at (x, height above the street, z), looking along heading with the pitch given.
    static Picture DrawFrom(int32_t x, int32_t z, float height, int16_t heading, int16_t pitch) {
        Cars[PLAYER_CAR].position[0] = x;
        Cars[PLAYER_CAR].position[2] = z;
        CameraPosition = {float(x), 0.0f, float(z), 0};
        // The regions around the camera stream in over the ticks, as they do while driving; the
        // ground under the camera is known once its region's road tiles are in.
        InitMapRegions();
        for (int tick = 0; tick < 16; tick++) UpdateMapFocus(0);
        const int32_t at[3] = {x, 0, z};
        CameraPosition.y = -(float(GetGroundHeightInt(at)) + height);
        CameraAngles = {pitch, heading, 0};
        UpdateCameraMatrix();
        SetupViewFrustum();
        for (int tick = 0; tick < 16; tick++) DrawMap(0);
        SetupSky();
        ClearScreen();
        DrawFrame();
        DrawDeferredModels();
        DrawSky();
        DrawLateModels();
        return Frame();
    }
};

TEST_F(CityPicture, AlongTheStreetWhereTheFreeDriveStarts) {
    const CITY_START& start = CityPlan.start;
    const Picture frame = DrawFrom(start.x, start.z - 1500, 250.0f, int16_t(start.heading), 0);
    EXPECT_TRUE(MatchesPicture("city_street", frame));
    const Rgb sky = Channels(frame.At(160, 5));
    EXPECT_GT(sky.b, sky.r) << "the sky is seen down the street";
    const Rgb road = Channels(frame.At(160, 220));
    EXPECT_LT(road.r + road.g + road.b, 300) << "dark asphalt under the camera";
    EXPECT_NE(frame.At(20, 80), frame.At(160, 5)) << "buildings line the street";
}

TEST_F(CityPicture, DownARoadTowardAJunction) {
    const CITY_JUNCTION& j = CityPlan.junctions[CityPlan.junctionCount / 2];
    const int32_t x = (CityCellCentreX(j.col0) + CityCellCentreX(j.col1)) / 2;
    const int32_t z = (CityCellCentreZ(j.row0) + CityCellCentreZ(j.row1)) / 2;
    const Picture frame = DrawFrom(x, z - 4500, 300.0f, 0, 0);
    EXPECT_TRUE(MatchesPicture("city_junction", frame));
    EXPECT_NE(frame.At(160, 200), frame.At(160, 5)) << "the road below, the sky above";
    EXPECT_GT(Channels(frame.At(160, 5)).b, Channels(frame.At(160, 5)).r);
}

TEST_F(CityPicture, HighAboveTheCityLookingDown) {
    const CITY_START& start = CityPlan.start;
    const Picture frame = DrawFrom(start.x, start.z - 24000, 16000.0f, int16_t(start.heading), 300);
    EXPECT_TRUE(MatchesPicture("city_high", frame));
    const Rgb sky = Channels(frame.At(160, 5));
    EXPECT_GT(sky.b, sky.r) << "the sky above the far end of the street";
    const Rgb road = Channels(frame.At(160, 200));
    EXPECT_LT(road.r + road.g + road.b, 200) << "the street seen from above";
    EXPECT_NE(frame.At(40, 200), frame.At(160, 200)) << "roofs beside the street";
}

TEST_F(CityPicture, OverTheQuayTowardTheSea) {
    const Picture frame = DrawFrom(CityCellCentreX(120), CityCellCentreZ(CITY_QUAY_ROW - 4), 600.0f, 2048, 60);
    EXPECT_TRUE(MatchesPicture("city_waterfront", frame));
    const Rgb sea = Channels(frame.At(160, 84));
    EXPECT_GT(sea.b, sea.r + 40) << "the sea beyond the quay";
    EXPECT_NE(frame.At(160, 84), frame.At(160, 5)) << "the sea is not the sky";
    const Rgb road = Channels(frame.At(160, 200));
    EXPECT_LT(road.r + road.g + road.b, 200) << "the waterfront road under the camera";
}

// At the city's west edge a wall closes the land: looking out from the ring road over the open
// ground, the wall stands across the whole view, with no ground left undrawn below it.
TEST_F(CityPicture, AtTheWestEdgeTheWallClosesTheCity) {
    const int32_t x = CityCellCentreX(4), z = CityCellCentreZ(CITY_GRID_HEIGHT / 3);
    const Picture frame = DrawFrom(x, z, 300.0f, 1024, 0);
    EXPECT_TRUE(MatchesPicture("city_west_wall", frame));
    const Rgb wall = Channels(frame.At(160, 40));
    EXPECT_LE(wall.b, wall.r + 8) << "the wall's stone, not the sky";
    int black = 0;
    for (int y = 130; y < 240; y++)
        for (int px = 0; px < 320; px++) {
            const Rgb c = Channels(frame.At(px, y));
            black += c.r + c.g + c.b < 12;
        }
    EXPECT_LT(black, 320) << "the ground and the wall fill the view below the horizon";
}

// Halfway through the timed run's opening flight the camera, placed by the game's own fly-by
// from the kit's file, looks up the start's street from above the roofs.
TEST_F(CityPicture, TheTimedRunsOpeningFlightLooksUpTheStartStreet) {
    const int32_t keptMission = MissionNumber;
    MissionNumber = CITY_FLYBY_MISSION;
    MissionState.MessageFrames = 0;
    StartMissionFlyBy();
    MissionNumber = keptMission;
    ASSERT_EQ(FlyByRunning, 1);
    for (int tick = 0; tick < CITY_FLYBY_KEY_FRAMES * 3 / 2; tick++) UpdateFlyBy();
    ASSERT_EQ(FlyByDone, 0);
    FlyByActive = 0;
    Cars[PLAYER_CAR].position[0] = int32_t(CameraPosition.x);
    Cars[PLAYER_CAR].position[2] = int32_t(CameraPosition.z);
    InitMapRegions();
    for (int tick = 0; tick < 16; tick++) UpdateMapFocus(0);
    SetupViewFrustum();
    for (int tick = 0; tick < 16; tick++) DrawMap(0);
    SetupSky();
    ClearScreen();
    DrawFrame();
    DrawDeferredModels();
    DrawSky();
    DrawLateModels();
    const Picture frame = Frame();
    EXPECT_TRUE(MatchesPicture("city_flyby", frame));
    const Rgb sky = Channels(frame.At(160, 5));
    EXPECT_GT(sky.b, sky.r) << "the sky above the far end of the street";
    EXPECT_NE(frame.At(160, 230), frame.At(160, 5)) << "the city below the horizon";
}

// A park's tree: its crown is a cut-out whose clear texels must let what lies behind it show
// (the sky, or the wall that closes the city), not a square of black, white or leaves.
TEST_F(CityPicture, AParkTreeShowsTheSkyAroundItsCrown) {
    const CITY_PROP* tree = nullptr;
    for (int i = 0; i < CityPlan.propCount && !tree; i++)
        if (CityPlan.props[i].kind == CITY_PROP_TREE) tree = &CityPlan.props[i];
    ASSERT_NE(tree, nullptr);
    const Picture frame = DrawFrom(tree->x, tree->z - 4000, 800.0f, 0, 0);
    EXPECT_TRUE(MatchesPicture("city_park_tree", frame));
    // The crown's square spans columns 73-245 and rows 0-162 of the picture; its corners are
    // clear, its middle leaves.
    for (const auto& [x, y] : {std::pair{80, 8}, std::pair{238, 8}, std::pair{80, 155}, std::pair{238, 155}}) {
        const Rgb corner = Channels(frame.At(x, y));
        const int sum = corner.r + corner.g + corner.b;
        EXPECT_GT(sum, 90) << "not a black block at " << x << "," << y;
        EXPECT_LT(sum, 700) << "not a white block at " << x << "," << y;
        EXPECT_FALSE(corner.g > corner.r + 30 && corner.g > corner.b + 30) << "not leaves at " << x << "," << y;
    }
    const Rgb leaves = Channels(frame.At(160, 80));
    EXPECT_GT(leaves.g, leaves.r + 30) << "leaves in the middle of the crown";
    EXPECT_GT(leaves.g, leaves.b + 30);
}

}  // namespace
}  // namespace mapdraw
