// The sample city as the kit writes it, loaded by the game's level loader and drawn by the real
// engine through the Glide stand-in from a fixed camera along the street where the free drive
// starts. The pixels asserted beside the comparison say what the picture must show.
#include "datakit/city_level.h"
#include "datakit/city_plan.h"
#include "mapdraw_fixture.h"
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
        const int32_t at[3] = {x, 0, z};
        CameraPosition = {float(x), -(float(GetGroundHeightInt(at)) + height), float(z), 0};
        CameraAngles = {pitch, heading, 0};
        UpdateCameraMatrix();
        SetupViewFrustum();
        InitMapRegions();
        // The regions around the camera stream in over the ticks, as they do while driving.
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

}  // namespace
}  // namespace mapdraw
