// The sample city as the kit writes it, loaded by the game's level loader and drawn by the real
// engine through the Glide stand-in from fixed cameras: along the street where the free drive
// starts, and down a road toward a junction. The pixels asserted beside each comparison say what
// the picture must show.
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

}  // namespace
}  // namespace mapdraw
