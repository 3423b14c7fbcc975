// Night and rain drawn through the Glide stand-in: a street lamp of the level's lamp grid
// lighting the road beneath it with its model in the night colour, and rain falling in front of
// the camera with splashes on the road.
#include <cstdlib>
#include <vector>

#include "datakit/city_lamps.h"
#include "interface/pause.h"
#include "mapdraw_fixture.h"
#include "world/lamps.h"
#include "world/textures.h"
#include "world/weather.h"

namespace mapdraw {
namespace {

// Each test draws the same scene without and with its effect, counts the pixels that grew brighter
// between the two frames, and also compares the second frame with a stored picture. NightPicture
// sets up the ground, the post and the night settings but leaves the light itself to LoadLamp, so
// that a dark frame can be taken first. RainPicture reuses that scene with the night turned off
// and draws its rain over the finished map.
constexpr uint8_t LIT_TEXTURED_QUAD = 21;
constexpr int kWeatherPage = 5;

struct Rgb {
    int r, g, b;
};
// Splits a 5-6-5 pixel and scales each part back towards 8 bits; the low bits stay 0, so 0xffff
// gives {248, 252, 248}.
Rgb Channels(uint16_t p) { return {(p >> 11) << 3, ((p >> 5) & 63) << 2, (p & 31) << 3}; }

// A lit ground tile 3000 units square at height 0, textured white: the point lights reach the
// lit textured polygons.
MODEL_SPEC LitGround() {
    MODEL_SPEC spec = Box(0x0001, 0, 10);
    const float g = 1500;
    spec.model.vertices = {{-g, 0, -g}, {g, 0, -g}, {g, 0, g}, {-g, 0, g}};
    spec.model.planes = {{0, 1, 0, 0}};
    // Up is negative y, so this normal faces the lamp at y = -600.
    spec.model.normals = {{0, -1, 0}};
    PackedPolygon quad;
    quad.type = LIT_TEXTURED_QUAD;
    quad.page = kWeatherPage;
    quad.texels = {{{0, 0}, {15, 0}, {15, 15}, {0, 15}}};
    quad.colours[0] = {150, 150, 150};
    spec.model.polygons = {quad};
    return spec;
}

class NightPicture : public MapScene {
protected:
    void SetUp() override {
        MapScene::SetUp();
        // All fifteen colour bits set is white. The page only points at this member, so TearDown
        // drops the pointer before the buffer goes.
        texels.assign(256 * 256, 0x7fff);
        TexturePages[kWeatherPage].pixels = texels.data();
        LoadTexturePage16(kWeatherPage, nullptr);
        ASSERT_NE(TexturePages[kWeatherPage].info, nullptr);
        SCENE scene;
        scene.models = {LitGround(), Box(0, 0, 60)};
        // The post's own colour is a dark 60, so a reading above 200 in the test has to come from
        // the night colour.
        for (PackedPolygon& p : scene.models[1].model.polygons) p.colours[0] = {60, 60, 60};
        for (int32_t dz = 0; dz <= 4; dz++)
            for (int32_t dx = -2; dx <= 2; dx++) scene.objects.push_back({CENTRE + dx, CENTRE + dz, 0});
        // Cell, height and the 1000 offset match the light in LoadLamp; change them together.
        scene.objects.push_back({CENTRE, CENTRE + 1, 1, -600.0f, 0, false, {}, 0.0f, 1000.0f});
        scene.ambient = 0.3f;
        Load(scene);
        ASSERT_EQ(FeedLump(LoadModelNames, EncodeModelNames({"GROUND", "LAMP"})).result, 1);
        PlaceCamera(CENTRE, CENTRE, 0, 0, 400.0f);
        InitMapRegions();
        Night = 1;
        LampsOn = 1;
        NightLightLevel = 255;
        LampLights = 1;
    }
    void TearDown() override {
        FreeLampGrid();
        FreeModelNames();
        Night = 0;
        LampsOn = 0;
        LampLights = 0;
        TexturePages[kWeatherPage].pixels = nullptr;
        MapScene::TearDown();
    }
    // The lamp hangs 600 over the road, 1000 ahead of the lamp post's cell centre.
    static void LoadLamp() {
        LAMP_LIGHT lamp{};
        lamp.range = 2500.0f;
        lamp.position[0] = CellCentreX(CENTRE);
        lamp.position[1] = -600.0f;
        lamp.position[2] = CellCentreZ(CENTRE + 1) + 1000.0f;
        lamp.colour[0] = 255, lamp.colour[1] = 220, lamp.colour[2] = 150;
        // The grid cell is worked out from the lamp's own position, so moving the lamp moves its
        // entry too.
        const LUMP_BYTES lump = EncodeLampGrid(
            MapCellsAcross, MapCellsDown,
            {{LampCellOf(lamp.position[0], lamp.position[2], MapCellsAcross, MapCellsDown, MapCellSize), {lamp}}});
        ASSERT_EQ(FeedLump(LoadLamps, lump).result, 1);
        ASSERT_NE(LampGrid, nullptr);
    }
    Picture DrawNight() {
        CurrentCity = 2;
        InitWorldObjects();
        ClearScreen();
        RenderFrameCount++;
        TransformStamp++;
        DrawMap(0);
        // Lights left from an earlier call are dropped before this frame's are added, so the count
        // the test reads belongs to this frame alone. Both steps come before the second map pass,
        // which would otherwise draw without the lamp.
        ClearDynamicLights();
        AddLampLights();
        DrawMap(1);
        return Frame();
    }
    std::vector<uint16_t> texels;
};

TEST_F(NightPicture, AStreetLampLightsTheRoadBeneathItAndShinesInTheNightColour) {
    const Picture dark = DrawNight();
    EXPECT_EQ(DynamicLightCount, 0);
    LoadLamp();
    const Picture lit = DrawNight();
    EXPECT_EQ(DynamicLightCount, 1);
    EXPECT_TRUE(MatchesPicture("world_lamp_night", lit));
    int brighter = 0;
    // Looks at every second pixel of the lower half. Red moves in steps of 8, so passing the
    // margin of 30 takes a rise of at least 32.
    for (int y = 120; y < 240; y += 2)
        for (int x = 0; x < 320; x += 2) brighter += Channels(lit.At(x, y)).r > Channels(dark.At(x, y)).r + 30;
    EXPECT_GT(brighter, 100) << "a pool of light on the road";
    const Rgb post = Channels(lit.At(160, 90));
    EXPECT_GT(post.r, 200) << "the lamp model in its night colour";
    EXPECT_GT(post.b, 200);
}

// ---- Rain -------------------------------------------------------------------------------------

class RainPicture : public NightPicture {
protected:
    void SetUp() override {
        NightPicture::SetUp();
        // The base SetUp has just turned these on, so they can only be cleared after it.
        Night = LampsOn = 0;
        Raining = 1;
        // Low enough for the splashes 50 units over the road to come into view.
        PlaceCamera(CENTRE, CENTRE, 0, 0, 150.0f);
        // InitRain looks its textures up by these names, so the table must be loaded before the
        // test calls it.
        ASSERT_EQ(FeedLump(LoadTextureNames, EncodeTextureTable({TextureRecord("RFLECT", kWeatherPage, 0, 0, 16, 16),
                                                                 TextureRecord("SPLASH", kWeatherPage, 32, 0, 16, 16)}))
                      .result,
                  1);
        // While the game is paused no drops are spawned or moved.
        GamePaused = 0;
    }
    void TearDown() override {
        Raining = 0;
        ForgetWeatherTextures();
        FreeTextureDetails();
        ResetWeatherPool(&MainWeatherPool);
        NightPicture::TearDown();
    }
};

TEST_F(RainPicture, RainFallsAsStreaksInFrontOfTheCameraWithSplashesOnTheRoad) {
    // A fixed seed repeats the same drops, which the stored picture depends on.
    std::srand(3);
    InitRain(&MainWeatherPool);
    // A drop reaches stage 2, where it is drawn, at its second update. After three ticks the drops
    // of the first two can show, while those of the third are still at stage 1.
    for (int tick = 0; tick < 3; tick++) {
        SpawnRain();
        UpdateRain();
    }
    const Picture dry = DrawNight();
    // Nothing is cleared in between, so the rain lands on the very map just copied and any
    // difference is the rain's.
    DrawRain();
    const Picture wet = Frame();
    EXPECT_TRUE(MatchesPicture("world_rain", wet));
    int streaks = 0;
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 320; x++) streaks += Channels(wet.At(x, y)).g > Channels(dry.At(x, y)).g + 20;
    EXPECT_GT(streaks, 100);
    int drawn = 0;
    // handedOut is checked as well because a returned particle may still hold its last stage.
    for (int i = 0; i < WEATHER_PARTICLE_COUNT; i++)
        drawn += MainWeatherPool.handedOut[i] && MainWeatherPool.particles[i].stage == 2;
    EXPECT_GT(drawn, 10);
    int splashes = 0;
    // Counts brightened pixels whose right neighbour brightened too; x stops at 318 so that x + 1
    // stays inside the frame.
    for (int y = 121; y < 240; y++)
        for (int x = 0; x < 319; x++)
            splashes += Channels(wet.At(x, y)).g > Channels(dry.At(x, y)).g + 20 &&
                        Channels(wet.At(x + 1, y)).g > Channels(dry.At(x + 1, y)).g + 20;
    EXPECT_GT(splashes, 50) << "splashes are wider than the one-pixel streaks";
}

}  // namespace
}  // namespace mapdraw
