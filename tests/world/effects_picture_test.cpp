// The effects drawn through the host's "glide2x.dll" on a 320 x 240 screen and compared with
// the expected pictures in tests/pictures: smoke-pool particles, headlight pools with a
// shadow blob, and the light sprites. The effect textures are soft round spots on one page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Engine/3dfx/lights.h"
#include "Engine/3dfx/render.h"
#include "Engine/3dfx/screen.h"
#include "Engine/3dfx/texture_cache.h"
#include "Engine/polygon/polygons.h"
#include "frontend/config.h"
#include "frontend/gvars.h"
#include "interface/hud.h"
#include "interface/pause.h"
#include "missions/MScript.h"
#include "platform/gameloop.h"
#include "platform/maths.h"
#include "vehicles/flyby.h"
#include "support/picture.h"
#include "vehicles/cameras.h"
#include "vehicles/car_models.h"
#include "vehicles/cars.h"
#include "vehicles/cosmetics.h"
#include "world/car_lights.h"
#include "world/effects.h"
#include "world/effects_ground.h"
#include "world/flares.h"
#include "world/effects_pools.h"
#include "world/light_sprites.h"
#include "world/lighting.h"
#include "world/litter.h"
#include "world/sprites.h"
#include "world/textures.h"

namespace {

constexpr int kPage = 2;

struct Rgb {
    int r, g, b;
};

Rgb Channels(uint16_t p) { return {(p >> 11) << 3, ((p >> 5) & 63) << 2, (p & 31) << 3}; }

struct RECT {
    const char* name;
    int u, v, w, h;
};

// Each texture a soft spot filling its rectangle.
const RECT kRects[] = {
    {"SMOKE", 0, 0, 64, 64},     {"SPARK", 64, 0, 16, 16},    {"LIGHT", 0, 64, 32, 32},
    {"CARLYT", 64, 64, 32, 32},  {"CARLIGHT", 128, 0, 64, 64}, {"CARPOOL6", 128, 64, 64, 64},
    {"DEBRIS", 80, 0, 16, 16},    {"YLEAF", 192, 0, 32, 32},    {"JLITTER1", 224, 0, 32, 32},
    {"SWBIRD1", 192, 32, 32, 32}, {"SWBIRD2", 224, 32, 32, 32},
};

class EffectPicture : public testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < SINE_TABLE_ENTRIES; i++) SineTable[i] = ComputeSineEntry(i & ANGLE_MASK);
        ShutdownRenderDevices();
        ScreenWidth = 320;
        ScreenHeight = 240;
        ViewWindowScale = 1.0f;
        FogOn = Raining = 0;
        Night = 1;
        GamePaused = 0;
        MirrorPass = 0;
        LampsOn = 1;
        CarLightsOn = 1;
        CameraMode = CAMERA_CHASE;
        SelectRenderDevice(0, 0, 0);
        int glide = -1;
        for (int i = 0; i < RenderDeviceCount && glide < 0; i++)
            if (RenderDevices[i].type == RENDER_DEVICE_GLIDE) glide = i;
        ASSERT_GE(glide, 0);
        ASSERT_EQ(SelectRenderDevice(uint32_t(glide), 0, 0), 1);
        ASSERT_EQ(InitRenderHardware(), 1);
        ASSERT_EQ(OpenScreen(nullptr, 1, 0), 1);
        // A new screen starts from the hardware's own state: the caches must not claim more.
        CurrentBlendMode = BLEND_MODE_UNSET;
        CurrentColorCombine = -1;
        CurrentTexturePage = -1;
        ClearScreen();
        ResetTextureCache();
        LoadSpots();
        details_.clear();
        for (const RECT& r : kRects) {
            TEXTURE_DETAIL d{};
            std::memcpy(d.name, r.name, std::min(std::strlen(r.name), size_t(TEXTURE_NAME_LENGTH)));
            d.page = kPage;
            d.u = uint8_t(r.u);
            d.v = uint8_t(r.v);
            d.width = uint8_t(r.w);
            d.height = uint8_t(r.h);
            details_.push_back(d);
        }
        keptDetails_ = TextureDetails;
        keptCount_ = TextureDetailCount;
        TextureDetails = details_.data();
        TextureDetailCount = int32_t(details_.size());
        InitEffects();
        ResetEffectLists();
        SmokeEnabled = DebrisEnabled = 1;
        keptCar_ = Cars[1];
        Cars[1] = CAR_STATE{};
        Cars[1].model = 3;
        keptCosmetics_ = CarCosmetics[3];
        IdentityMatrix(&CarMatrix[1].matrix);
        PlaceCamera(0);
    }
    void TearDown() override {
        TextureDetails = keptDetails_;
        TextureDetailCount = keptCount_;
        InitEffects();
        Cars[1] = keptCar_;
        CarCosmetics[3] = keptCosmetics_;
        CloseScreen();
        ShutdownRenderDevices();
        Night = 0;
        NightLightLevel = 0;
    }

    void LoadSpots() {
        pixels_.assign(256 * 256, 0);
        for (const RECT& r : kRects) {
            const float cx = float(r.u) + float(r.w) / 2, cy = float(r.v) + float(r.h) / 2, radius = float(r.w) / 2;
            for (int v = r.v; v < r.v + r.h; v++)
                for (int u = r.u; u < r.u + r.w; u++) {
                    const float d = std::hypot(float(u) + 0.5f - cx, float(v) + 0.5f - cy) / radius;
                    const int level = d >= 1.0f ? 0 : int(31.0f * (1.0f - d * d));
                    // The alpha bit marks the texels the alpha test leaves out.
                    const uint16_t clear = level ? 0 : 0x8000;
                    pixels_[size_t(v * 256 + u)] = uint16_t(clear | level << 10 | level << 5 | level);
                }
        }
        TexturePages[kPage].pixels = pixels_.data();
        LoadTexturePage16(kPage, nullptr);
        ASSERT_NE(TexturePages[kPage].slot, NO_TEXTURE_SLOT);
    }

    static void PlaceCamera(int16_t pitch) {
        CameraPosition = {0, -300, 0, 0};
        CameraAngles = {pitch, 0, 0};
        UpdateCameraMatrix();
    }

    static Picture Frame() {
        FRAME_BUFFER_INFO info{};
        info.lfb.size = sizeof info.lfb;
        EXPECT_EQ(LockFrameBuffer(GR_BUFFER_BACKBUFFER, &info), 1);
        Picture picture = CopyPicture(static_cast<const uint16_t*>(info.lfb.lfbPtr),
                                      int(info.lfb.strideInBytes / 2), 0, 0, 320, 240);
        UnlockFrameBuffer(GR_BUFFER_BACKBUFFER);
        return picture;
    }

    static SMOKE_PARTICLE* Particle(uint32_t flags, float x, float y, float z, int32_t size, int32_t intensity) {
        SMOKE_PARTICLE* p = &SmokeParticles[AllocSmoke()];
        p->link.flags = flags | PARTICLE_ALIVE;
        p->position[0] = x;
        p->position[1] = y;
        p->position[2] = z;
        p->size = size;
        p->intensity = intensity;
        p->life = 20;
        return p;
    }

    std::vector<uint16_t> pixels_;
    std::vector<TEXTURE_DETAIL> details_;
    const TEXTURE_DETAIL* keptDetails_ = nullptr;
    int32_t keptCount_ = 0;
    CAR_STATE keptCar_;
    CAR_COSMETICS keptCosmetics_;
};

TEST_F(EffectPicture, SmokeSplashPuffAndSparks) {
    Particle(PARTICLE_SMOKE, -500, 0, 3000, 600, 200);
    Particle(PARTICLE_SMOKE | PARTICLE_EXHAUST, 0, 0, 2000, 300, 120);
    Particle(PARTICLE_SPLASH, 500, 0, 3000, 500, 150);
    Particle(PARTICLE_PUFF, 300, -500, 2500, 400, 0)->life = 5;  // yellow
    SMOKE_PARTICLE* spark = Particle(PARTICLE_SPARK, -200, -500, 1500, 1, 200);
    spark->motionC[0] = -260;
    spark->motionC[1] = -540;
    spark->motionC[2] = 1500;
    // Too near and too wide: not drawn.
    Particle(PARTICLE_SMOKE, 0, 0, 300, 200, 255);
    Particle(PARTICLE_SMOKE, 0, 0, 400, 5000, 255);
    DrawEffects();
    const Picture frame = Frame();
    EXPECT_TRUE(MatchesPicture("effects_smoke_sparks", frame));
    // The plain smoke is grey with a touch of blue, the splash bluer, the puff yellow.
    const Rgb smoke = Channels(frame.At(62, 118)), splash = Channels(frame.At(255, 128));
    EXPECT_GT(smoke.r, 150);
    EXPECT_GE(smoke.b, smoke.r);
    EXPECT_GT(splash.b, splash.r + 30);
    const Rgb puff = Channels(frame.At(228, 28));
    EXPECT_GT(puff.r, puff.b + 40);
    EXPECT_EQ(Channels(frame.At(2, 2)).r, 0);
}

TEST_F(EffectPicture, HeadlightPoolsFadeWithDistanceAndABlobDarkensThem) {
    PlaceCamera(-60);
    NightLightLevel = 255;
    Cars[1].position[2] = 3000;
    Cars[0] = Cars[1];
    Cars[0].position[0] = -1200;
    Cars[0].position[2] = 13500;  // far enough to fade
    const MATRIX kept = CarMatrix[0].matrix;
    IdentityMatrix(&CarMatrix[0].matrix);
    QueueHeadlightPool(1);
    QueueHeadlightPool(0);
    DrawHeadlightPools();
    EXPECT_EQ(HeadlightPoolCount, 0);
    GlowSpriteColour[0] = GlowSpriteColour[1] = GlowSpriteColour[2] = 255.0f;
    const float under[3] = {0, 0, 2000};
    DrawShadowBlob(under, 120);
    const Picture frame = Frame();
    EXPECT_TRUE(MatchesPicture("effects_headlight_pools", frame));
    auto brightest = [&](int top, int bottom) {
        int most = 0;
        for (int y = top; y < bottom; y++)
            for (int x = 0; x < 320; x++) most = std::max(most, Channels(frame.At(x, y)).r);
        return most;
    };
    // Colour (255 x 120) >> 8 at the texture's full centre; the far pool only part of it.
    const int near = brightest(120, 200), far = brightest(60, 100);
    EXPECT_NEAR(near, 119, 9);
    EXPECT_GT(far, 0);
    EXPECT_LT(far, near - 20);
    EXPECT_LT(Channels(frame.At(160, 152)).r, Channels(frame.At(100, 152)).r);
    CarMatrix[0].matrix = kept;
}

// The HUD's beacon under a mission target is the shadow blob of the ground quads, at its full
// colour and the beacon's size: over a headlight pool it draws what the blob drawn by hand does.
TEST_F(EffectPicture, ATargetBeaconIsTheShadowBlobUnderTheTarget) {
    PlaceCamera(-60);
    NightLightLevel = 255;
    Cars[1].position[2] = 3000;
    ArrowBob = 10;
    auto drawPool = [] {
        ClearScreen();
        QueueHeadlightPool(1);
        DrawHeadlightPools();
    };
    drawPool();
    const Picture pool = Frame();
    const float under[3] = {0, 0, 2000};
    GlowSpriteColour[0] = GlowSpriteColour[1] = GlowSpriteColour[2] = 255.0f;
    DrawShadowBlob(under, GetBeaconHalfSize());
    const Picture blob = Frame();
    ASSERT_NE(blob.pixels, pool.pixels) << "the blob darkens the pool";

    drawPool();
    GlowSpriteColour[0] = GlowSpriteColour[1] = GlowSpriteColour[2] = 0.0f;  // the beacon sets its own
    MissionTargets[0] = MISSION_TARGET{};
    MissionTargets[0].Flags = TARGET_ON;
    MissionTargets[0].Z = 2000;
    BeaconTexture = FindTexture("CARLIGHT");
    ASSERT_NE(BeaconTexture, nullptr);
    DrawTargetBeacons();
    EXPECT_EQ(Frame().pixels, blob.pixels);
    MissionTargets[0] = MISSION_TARGET{};
    BeaconTexture = nullptr;
    ArrowBob = 0;
}

TEST_F(EffectPicture, APoolWithNoNightLightIsBlack) {
    PlaceCamera(-200);
    NightLightLevel = 0;
    Cars[1].position[2] = 3000;
    QueueHeadlightPool(1);
    DrawHeadlightPools();
    const Picture frame = Frame();
    for (int y = 0; y < 240; y += 8)
        for (int x = 0; x < 320; x += 8) ASSERT_EQ(frame.At(x, y), 0) << x << "," << y;
}

TEST_F(EffectPicture, LampSpritesAndGlows) {
    CarCosmetics[3] = CAR_COSMETICS{};
    CarCosmetics[3].lightPoints[6] = {90, -40, 400, {}};
    CarCosmetics[3].lightPoints[7] = {-90, -40, 400, {}};
    CarCosmetics[3].lightPoints[8] = {40, -60, 400, {}};
    CarCosmetics[3].lightPoints[4] = {110, -40, 410, {}};
    Cars[1].position[1] = 200;
    Cars[1].position[2] = 1600;
    DrawTailLights(1);
    DrawReversingLights(1);
    IndicatorPhase[1] = 7;  // full at the next call
    DrawIndicators(1, 0);
    ASSERT_NE(BuildRotationTable(1), nullptr);
    const LIGHT_OBJECT lamp{{600, -700, 4000}, 0, 5, 0};
    const float up[3] = {0, 0, 0};
    DrawStreetLamp(&lamp, up, 7, 30);
    const float view[3] = {-600, -500, 3000}, world[3] = {-600, -800, 3000};
    AddCarLight(view, world, 0, 0, 4, 1, -1, -1);
    const float siren[3] = {-100, -300, 4000};
    AddCarLight(siren, siren, 0, 0, 10, 0, -1, -1);
    DrawEffects();
    const Picture frame = Frame();
    EXPECT_TRUE(MatchesPicture("effects_light_sprites", frame));
    FreeRotationTable();
}

// Seen straight from behind a rear lamp is at full red; at a right angle it is not drawn.
TEST_F(EffectPicture, ARearLampFromBehindIsFullRedAndFromTheSideNothing) {
    struct CASE {
        int16_t heading;
        bool drawn;
    };
    for (const CASE& c : {CASE{0, true}, CASE{1024, false}}) {
        ClearScreen();
        ResetEffectLists();
        LAMP_SPRITE& lamp = LampSprites[LampSpriteCount++];
        lamp = LAMP_SPRITE{};
        lamp.view[2] = 1000;
        lamp.link.flags = LAMP_REAR;
        lamp.heading = c.heading;
        lamp.car = -1;
        DrawEffects();
        const Rgb centre = Channels(Frame().At(160, 120));
        if (c.drawn) {
            EXPECT_GE(centre.r, 240);
            EXPECT_LE(centre.g, 12);
        } else {
            EXPECT_EQ(centre.r, 0);
        }
    }
}

// A rear lamp streaks from where it was two frames ago once it has moved more than 4 pixels.
TEST_F(EffectPicture, RearLampTrailsNeedMovementAndAContinuousView) {
    struct CASE {
        const char* what;
        float shift;  // screen pixels moved per frame
        bool cameraChange;
        bool streak;
        bool flyByCut = false;
    };
    const CASE cases[] = {
        {"still", 0.0f, false, false},
        {"3 pixels in two frames", 1.5f, false, false},
        {"10 pixels in two frames", 5.0f, false, true},
        {"after a camera change", 5.0f, true, false},
        {"after a cut fly-by", 5.0f, false, false, true},
    };
    ClearLightTrails();
    int frameBase = 100;
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        frameBase += 10;
        SpriteCameraMode = CameraMode;
        for (int f = 0; f < 3; f++) {
            RenderedFrames = frameBase + f;
            if (c.cameraChange && f == 2) CameraMode = CAMERA_CHASE + 1;
            FlyByCut = c.flyByCut && f == 2 ? 1 : 0;
            ClearScreen();
            ResetEffectLists();
            LAMP_SPRITE& lamp = LampSprites[LampSpriteCount++];
            lamp = LAMP_SPRITE{};
            // One pixel of screen is 1000 / (FocalLength x the table's scale) view units.
            const float unit = 1000.0f / (FocalLength * SpriteReciprocal(1000.0f) * 1000.0f);
            lamp.view[0] = -60.0f * unit + float(f) * c.shift * unit;
            lamp.view[2] = 1000;
            lamp.link.flags = LAMP_REAR;
            lamp.car = 1;
            lamp.light = 4;
            DrawEffects();
        }
        CameraMode = CAMERA_CHASE;
        FlyByCut = 0;
        const Picture frame = Frame();
        // The streak lies left of the lamp, beyond the lamp's own quad.
        int lit = 0;
        for (int x = 60; x < 100; x++) lit += Channels(frame.At(x, 120)).r > 0 ? 1 : 0;
        const int lampLeft = 160 - 60 + int(2 * c.shift) - 15;
        int beyond = 0;
        for (int x = 60; x < lampLeft - 2; x++) beyond += Channels(frame.At(x, 120)).r > 0 ? 1 : 0;
        if (c.streak) EXPECT_GT(beyond, 0);
        else EXPECT_EQ(beyond, 0);
        (void)lit;
    }
}

}  // namespace

namespace {

// The frame count starts again with every game: a trail slot from before must not streak from
// its old screen points on the first frame of a new level.
TEST_F(EffectPicture, TrailsStartAfreshWithTheLevel) {
    RenderedFrames = 1;
    ClearScreen();
    LAMP_SPRITE& lamp = LampSprites[LampSpriteCount++];
    lamp = LAMP_SPRITE{};
    const float unit = 1.0f / (FocalLength * SpriteReciprocal(1000.0f));
    lamp.view[0] = -100.0f * unit;
    lamp.view[1] = -60.0f * unit;
    lamp.view[2] = 1000;
    lamp.link.flags = LAMP_REAR;
    lamp.car = 2;
    lamp.light = 5;
    SpriteCameraMode = CameraMode;
    DrawEffects();
    const Picture frame = Frame();
    ASSERT_GT(Channels(frame.At(60, 60)).r, 100) << "the lamp itself";
    for (int d = 2; d < 35; d++) EXPECT_EQ(Channels(frame.At(d, d)).r, 0) << d;
}

}  // namespace

namespace {

// Debris, litter with its shadows, and birds, drawn before the sprite list. A bird too near the
// camera is taken away and hides the birds after it; debris too near goes at its next step.
TEST_F(EffectPicture, DebrisLitterAndBirds) {
    DrawDistance = 42000.0f;
    ShadowsEnabled = 1;
    AmbientLight = 1.0f;
    struct PIECE {
        int32_t x, y, z, shape, angle;
        uint8_t r, g, b;
    };
    const PIECE pieces[] = {{-300, -200, 1200, 0, 3, 200, 60, 60}, {-200, -150, 1000, 1, 40, 60, 200, 60},
                            {-100, -290, 150, 0, 0, 255, 255, 255}};
    for (const PIECE& p : pieces) {
        DEBRIS_PIECE& d = DebrisPieces[AllocDebris()];
        d.position[0] = p.x;
        d.position[1] = p.y;
        d.position[2] = p.z;
        d.shape = p.shape;
        d.angle = uint16_t(p.angle);
        d.colour[0] = p.r;
        d.colour[1] = p.g;
        d.colour[2] = p.b;
        d.life = 50;
        d.flags = PARTICLE_ALIVE;
    }
    const int32_t ground[3] = {150, 0, 900};
    srand(5);
    SpawnLitter(ground, 2, 1);
    SpawnLitter(ground, 2, 2);
    for (int i = 0; i < LitterInUse; i++) LitterPieces[i].position[1] = -220.0f;
    const int32_t sky[3] = {200, -700, 2500};
    SpawnBirds(sky, 3);
    Birds[1].position[2] = 0;  // beside the camera
    Birds[2].position[0] = 500;
    DrawEffects();
    const Picture frame = Frame();
    EXPECT_TRUE(MatchesPicture("effects_debris_litter_birds", frame));
    EXPECT_EQ(DebrisPieces[2].life, 1);
    EXPECT_EQ(DebrisPieces[0].life, 50);
    EXPECT_EQ(Birds[1].life, 0);
    EXPECT_EQ(Birds[2].life, 60);
    // The third bird was not drawn: nothing lights its place.
    int lit = 0;
    for (int y = 0; y < 120; y++)
        for (int x = 240; x < 320; x++) lit += frame.At(x, y) != 0 ? 1 : 0;
    EXPECT_EQ(lit, 0);
    ClearBirds();
}

}  // namespace

namespace {

// The camera looks straight at the sun on a clear day: the glare at full strength, the rings at
// half, the view whitened by 140.
TEST_F(EffectPicture, TheSunAtTheCentreFlaresFully) {
    TextureDetails = keptDetails_;
    details_.push_back(TEXTURE_DETAIL{{'S', 'U', 'N', '2'}, kPage, 0, 0, 64, 64, {}});
    TextureDetails = details_.data();
    TextureDetailCount = int32_t(details_.size());
    InitEffects();
    Night = 0;
    LensFlareEnabled = 1;
    CameraPosition = {0, 0, 0, 0};
    CameraAngles = {int16_t(ArcTan2(10000, 32000)), 0, 0};
    UpdateCameraMatrix();
    DrawSunFlare();
    EXPECT_EQ(SunVisibility, 64);
    EXPECT_NEAR(GlareElement.intensity, 1.0f, 0.02f);
    EXPECT_NEAR(FlareRings[3].intensity, 0.5f, 0.01f);
    const Picture frame = Frame();
    EXPECT_TRUE(MatchesPicture("effects_sun_flare", frame));
    // Far from the sun only the whitening lights the view.
    const Rgb corner = Channels(frame.At(4, 236));
    EXPECT_NEAR(corner.r, 140, 9);
    LensFlareEnabled = 0;
}

TEST_F(EffectPicture, SearchlightsSweepTheSkyOfTheirCityOnly) {
    details_.push_back(TEXTURE_DETAIL{{'S', 'P', 'O', 'T', 'L'}, kPage, 0, 0, 64, 64, {}});
    TextureDetails = details_.data();
    TextureDetailCount = int32_t(details_.size());
    const int32_t keptCity = CurrentCity;
    CurrentCity = 2;
    InitEffects();
    CameraPosition = {-43000, -300, 170000 - 150000, 0};
    CameraAngles = {200, 0, 0};
    UpdateCameraMatrix();
    float lift;
    EXPECT_EQ(SearchlightIntensity(&Searchlights[0], &lift), 83);
    TickCounter = 400;
    DrawEffects();
    EXPECT_TRUE(MatchesPicture("effects_searchlights", Frame()));
    CameraPosition.z = 170000 - 316000;
    EXPECT_LE(SearchlightIntensity(&Searchlights[0], &lift), 0);
    CurrentCity = 1;
    InitSearchlights();
    EXPECT_EQ(Searchlights[0].intensity, 0);
    CurrentCity = keptCity;
}

}  // namespace

namespace {

// In the mirror pass smoke quads change sides; spark streaks keep theirs, and sparks nearer
// than 300 are drawn there too.
TEST_F(EffectPicture, TheMirrorPassMirrorsSmokeButNotSparks) {
    struct CASE {
        uint8_t mirror;
        bool smokeLeft, smokeRight, nearSpark;
    };
    for (const CASE& c : {CASE{0, false, true, false}, CASE{1, true, false, true}}) {
        ClearScreen();
        ResetSmokePool();
        ResetEffectLists();
        MirrorPass = c.mirror;
        Particle(PARTICLE_SMOKE, 500, -300, 3000, 400, 200);
        SMOKE_PARTICLE* spark = Particle(PARTICLE_SPARK, -10, -280, 200, 1, 200);
        spark->motionC[0] = -20;
        spark->motionC[1] = -270;
        spark->motionC[2] = 200;
        DrawEffects();
        const Picture frame = Frame();
        auto litIn = [&](int x0, int x1, int y0, int y1) {
            int lit = 0;
            for (int y = y0; y < y1; y++)
                for (int x = x0; x < x1; x++) lit += Channels(frame.At(x, y)).r > 40 ? 1 : 0;
            return lit > 0;
        };
        SCOPED_TRACE(int(c.mirror));
        EXPECT_EQ(litIn(0, 110, 60, 120), c.smokeLeft);
        EXPECT_EQ(litIn(210, 320, 60, 120), c.smokeRight);
        EXPECT_EQ(litIn(95, 140, 150, 215), c.nearSpark);
    }
    MirrorPass = 0;
}

}  // namespace

namespace {

// In fog a smoke particle is tested once, at its first drawing: at depth 20000 it stays with
// a chance of 26 in 256 and is then dimmed to a tenth; otherwise it goes.
TEST_F(EffectPicture, FogThinsFarSmokeAtItsFirstDrawing) {
    FogOn = 1;
    const int kept = [] {
        for (int seed = 1;; seed++) {
            srand(unsigned(seed));
            if ((rand() & 255) <= 25) return seed;
        }
    }();
    const int dropped = [] {
        for (int seed = 1;; seed++) {
            srand(unsigned(seed));
            if ((rand() & 255) > 25) return seed;
        }
    }();
    struct CASE {
        int seed;
        bool stays;
    };
    for (const CASE& c : {CASE{kept, true}, CASE{dropped, false}}) {
        ResetSmokePool();
        ResetEffectLists();
        SMOKE_PARTICLE* p = Particle(PARTICLE_SMOKE, 0, -300, 20000, 400, 200);
        srand(unsigned(c.seed));
        DrawEffects();
        EXPECT_EQ(bool(p->link.flags & PARTICLE_FOG_TESTED), c.stays) << c.seed;
        EXPECT_EQ(p->intensity, c.stays ? 200 : 0) << c.seed;
    }
    // Once tested it is drawn whatever the draw.
    ResetEffectLists();
    srand(unsigned(dropped));
    SMOKE_PARTICLE& tested = SmokeParticles[0];
    tested.link.flags |= PARTICLE_FOG_TESTED;
    tested.intensity = 200;
    DrawEffects();
    EXPECT_EQ(tested.intensity, 200);
    FogOn = 0;
}

}  // namespace
