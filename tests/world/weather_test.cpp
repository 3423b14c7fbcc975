// Rain and snow: the particle pool, the drops and flakes of each tick round a real camera, the
// weather textures taken from a real level's texture table, and the cover test over map objects
// with roofs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>

#include "interface/pause.h"
#include "platform/gamesounds.h"
#include "level_test_fixture.h"
#include "mapdraw_fixture.h"
#include "world/textures.h"
#include "world/weather.h"

namespace {

TEST(WeatherPoolTest, HandsOutAHundredThenNoneAndTakesBackEachOnce) {
    WEATHER_POOL pool;
    ResetWeatherPool(&pool);
    std::set<int> given;
    for (int i = 0; i < WEATHER_PARTICLE_COUNT; i++) given.insert(AllocWeatherParticle(&pool));
    EXPECT_EQ(given.size(), size_t(WEATHER_PARTICLE_COUNT));
    EXPECT_EQ(*given.begin(), 0);
    EXPECT_EQ(*given.rbegin(), 99);
    EXPECT_EQ(AllocWeatherParticle(&pool), -1);
    FreeWeatherParticle(&pool, 37);
    FreeWeatherParticle(&pool, 37);
    EXPECT_EQ(pool.count, 99) << "a second return of the same particle is ignored";
    FreeWeatherParticle(&pool, 100);
    FreeWeatherParticle(&pool, -1);
    EXPECT_EQ(pool.count, 99);
    EXPECT_EQ(AllocWeatherParticle(&pool), 37);
    EXPECT_EQ(AllocWeatherParticle(&pool), -1);
    for (int i = 0; i < WEATHER_PARTICLE_COUNT; i++) EXPECT_EQ(pool.particles[i].ownIndex, i);
}

// ---- Drops and flakes round the camera --------------------------------------------------------

class WeatherTickTest : public testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < SINE_TABLE_ENTRIES; i++) SineTable[i] = ComputeSineEntry(i & ANGLE_MASK);
        FocalLength = DEFAULT_FOCAL_LENGTH;
        ScreenWidth = 320;
        ScreenHeight = 240;
        BuildReciprocalTable();
        CameraPosition = {1000, -300, 2000, 0};
        CameraAngles = {0, 512, 0};
        UpdateCameraMatrix();
        GamePaused = 0;
        TickCounter = 0;
        std::srand(11);
        ResetWeatherPool(&MainWeatherPool);
        WeatherParticles = &MainWeatherPool;
    }
    void TearDown() override {
        GamePaused = 0;
        Snowing = 0;
        ResetWeatherPool(&MainWeatherPool);
    }
    static float DepthOf(const WEATHER_PARTICLE& p) {
        VECTOR v = {p.x - CameraPosition.x, p.y - CameraPosition.y, p.z - CameraPosition.z, 0};
        CurrentMatrix = &CameraMatrixTransposed;
        ApplyMatrixTransposed(&v);
        return v.z;
    }
    static std::vector<int> Live() {
        std::vector<int> out;
        for (int i = 0; i < WEATHER_PARTICLE_COUNT; i++)
            if (MainWeatherPool.handedOut[i]) out.push_back(i);
        return out;
    }
};

// Drops fill the pool in one tick, inside the box in front of the camera; each update they
// fall 50, and those that leave the depth range or drop below y = 50 go back to the pool.
TEST_F(WeatherTickTest, RainFallsFiftyATickAndLeavesThePoolOutsideItsDepths) {
    SpawnRain();
    ASSERT_EQ(MainWeatherPool.count, WEATHER_PARTICLE_COUNT);
    std::vector<WEATHER_PARTICLE> before(MainWeatherPool.particles, MainWeatherPool.particles + WEATHER_PARTICLE_COUNT);
    for (const WEATHER_PARTICLE& p : before) {
        EXPECT_EQ(p.stage, 0);
        EXPECT_GE(DepthOf(p), -1026.0f);
        EXPECT_LE(DepthOf(p), 3073.0f);
    }
    UpdateRain();
    int32_t kept = 0;
    for (int i = 0; i < WEATHER_PARTICLE_COUNT; i++) {
        WEATHER_PARTICLE fallen = before[size_t(i)];
        fallen.y += 50;
        const float depth = DepthOf(fallen);
        const bool stays = fallen.y <= 50 && depth >= 50 && depth < 1536;
        EXPECT_EQ(MainWeatherPool.handedOut[i] == 1, stays) << i;
        if (!stays) continue;
        kept++;
        const WEATHER_PARTICLE& p = MainWeatherPool.particles[i];
        EXPECT_EQ(p.y, fallen.y);
        EXPECT_EQ(p.stage, 1) << "a new drop is not drawn before its second update";
        EXPECT_LT(p.brightness, 32);
        EXPECT_FLOAT_EQ(p.depthReciprocal, ReciprocalTable[int(depth)]);
    }
    EXPECT_EQ(MainWeatherPool.count, kept);
    EXPECT_GT(kept, 20);
    EXPECT_LT(kept, 100);
    // The next tick refills the pool and moves only the drops handed out.
    SpawnRain();
    EXPECT_EQ(MainWeatherPool.count, WEATHER_PARTICLE_COUNT);
    UpdateRain();
    int drawn = 0;
    for (int i : Live()) drawn += MainWeatherPool.particles[i].stage == 2;
    EXPECT_GT(drawn, 0);
    EXPECT_LE(drawn, kept);
}

TEST_F(WeatherTickTest, TheDropsWaitWhilePaused) {
    SpawnRain();
    const WEATHER_PARTICLE first = MainWeatherPool.particles[0];
    GamePaused = 1;
    UpdateRain();
    EXPECT_EQ(MainWeatherPool.particles[0].y, first.y);
    EXPECT_EQ(MainWeatherPool.particles[0].stage, 0);
    ResetWeatherPool(&MainWeatherPool);
    SpawnRain();
    EXPECT_EQ(MainWeatherPool.count, 0);
}

// Snow sinks 10 a tick and drifts with the wind, which steps toward its target every 4th tick.
TEST_F(WeatherTickTest, SnowSinksTenATickAndDriftsWithTheWind) {
    InitSnow(&MainWeatherPool);
    SpawnSnow();
    ASSERT_EQ(MainWeatherPool.count, WEATHER_PARTICLE_COUNT);
    SnowWind = {2, -1};
    SnowWindTarget = {5, -5};
    SnowWindTimer = 0;
    SnowWindPeriod = 255;
    TickCounter = 4;
    const std::vector<WEATHER_PARTICLE> before(MainWeatherPool.particles, MainWeatherPool.particles + WEATHER_PARTICLE_COUNT);
    UpdateSnow();
    EXPECT_EQ(SnowWind.x, 3);
    EXPECT_EQ(SnowWind.z, -2);
    int kept = 0;
    for (int i : Live()) {
        const WEATHER_PARTICLE& p = MainWeatherPool.particles[i];
        EXPECT_EQ(p.x, before[size_t(i)].x + 3);
        EXPECT_EQ(p.y, before[size_t(i)].y + 10);
        EXPECT_EQ(p.z, before[size_t(i)].z - 2);
        const float depth = DepthOf(p);
        EXPECT_GE(depth, 50.0f);
        EXPECT_LT(depth, 4096.0f);
        kept++;
    }
    EXPECT_GT(kept, 20);
    TickCounter = 5;
    UpdateSnow();
    EXPECT_EQ(SnowWind.x, 3) << "the wind moves only every 4th tick";
}

TEST_F(WeatherTickTest, TheWindTakesANewTargetWhenItsPeriodRunsOut) {
    InitSnow(&MainWeatherPool);
    SnowWindPeriod = 2;
    SnowWindTimer = 0;
    for (int tick = 0; tick < 3; tick++) {
        TickCounter = uint32_t(tick * 4 + 1);
        UpdateSnow();
    }
    EXPECT_EQ(SnowWindTimer, 0);
    EXPECT_GE(SnowWindTarget.x, -8);
    EXPECT_LE(SnowWindTarget.x, 7);
    EXPECT_LE(SnowWindPeriod, 255);
}

// ---- The weather textures of a level -----------------------------------------------------

class WeatherTextureTest : public LevelTest {
protected:
    void TearDown() override {
        Snowing = Raining = 0;
        ForgetWeatherTextures();
        LevelTest::TearDown();
    }
    void LoadTextures(std::vector<TEXTURE_DETAIL> records) {
        WriteLevel(LevelOf(5, EncodeTextureTable(records)));
        ASSERT_EQ(LoadLevel(), 1) << Log();
    }
};

// SPLASH and SNOW lose their left column and top row; RFLECT keeps its corner. The sizes become
// the right column and the bottom row.
TEST_F(WeatherTextureTest, TheWeatherTexturesBecomeTheirEdges) {
    LoadTextures({TextureRecord("SPLASH", 3, 10, 20, 30, 40), TextureRecord("RFLECT", 4, 64, 0, 32, 16),
                  TextureRecord("SNOW", 5, 200, 250, 100, 10)});
    InitRain(&MainWeatherPool);
    ASSERT_NE(SplashTexture, nullptr);
    ASSERT_NE(RainTexture, nullptr);
    EXPECT_EQ(SplashTexture->page, 3);
    EXPECT_EQ((std::array<int, 4>{SplashTexture->u, SplashTexture->v, SplashTexture->width, SplashTexture->height}),
              (std::array<int, 4>{11, 21, 40, 60}));
    EXPECT_EQ((std::array<int, 4>{RainTexture->u, RainTexture->v, RainTexture->width, RainTexture->height}),
              (std::array<int, 4>{64, 0, 96, 16}));
    Snowing = 1;
    InitSnow(&MainWeatherPool);
    ASSERT_NE(SnowTexture, nullptr);
    EXPECT_EQ(Snowing, 1);
    EXPECT_EQ((std::array<int, 4>{SnowTexture->u, SnowTexture->v, SnowTexture->width, SnowTexture->height}),
              (std::array<int, 4>{201, 251, 255, 255}))
        << "edges past the page are held at its last texel";
}

TEST_F(WeatherTextureTest, ALevelWithoutSnowHasNoSnowAndOneWithoutSplashesStillRains) {
    LoadTextures({TextureRecord("RFLECT", 4, 64, 0, 32, 16)});
    Snowing = 1;
    InitSnow(&MainWeatherPool);
    EXPECT_EQ(Snowing, 0);
    EXPECT_EQ(SnowTexture, nullptr);
    InitRain(&MainWeatherPool);
    EXPECT_EQ(SplashTexture, nullptr);
    EXPECT_NE(RainTexture, nullptr);
    ForgetWeatherTextures();
    EXPECT_EQ(RainTexture, nullptr);
}

}  // namespace

// ---- Cover ------------------------------------------------------------------------------------

namespace mapdraw {
namespace {

constexpr uint16_t ROOFED = 0x0100;

std::array<uint8_t, COLLISION_BOX_BYTES> BoxRecord(int16_t type, int16_t x, int16_t z, int16_t angle, int16_t size1,
                                                   int16_t size3) {
    std::array<uint8_t, COLLISION_BOX_BYTES> r{};
    const auto put = [&r](int at, int16_t v) {
        r[size_t(at)] = uint8_t(v);
        r[size_t(at) + 1] = uint8_t(uint16_t(v) >> 8);
    };
    put(0, type), put(2, x), put(6, z), put(10, angle), put(14, size1), put(16, 400), put(18, size3);
    return r;
}

MODEL_SPEC Shelter(uint16_t flags, std::vector<std::array<uint8_t, COLLISION_BOX_BYTES>> boxes) {
    MODEL_SPEC spec = Box(flags, 0, 1200.0f);
    spec.model.hasBoxes = true;
    spec.model.boxes = std::move(boxes);
    return spec;
}

class ShelterTest : public MapScene {};

// A roof 1000 x 400 (x by z) whose centre stands 300 along its own x from the object; the
// object turned a quarter; a second roof without the flag; and a plain box.
TEST_F(ShelterTest, ThePointsUnderACoverBoxAreShelteredOnly) {
    SCENE scene;
    scene.models.push_back(Shelter(ROOFED, {BoxRecord(4, 300, 0, 0, 1000, 400), BoxRecord(0, 0, 0, 0, 2000, 2000)}));
    scene.models.push_back(Shelter(0, {BoxRecord(4, 0, 0, 0, 1000, 1000)}));
    scene.models.push_back(Shelter(ROOFED, {BoxRecord(4, 0, 0, 1024, 1000, 200)}));
    scene.objects = {{CENTRE, CENTRE, 0, 0.0f, 1024}, {CENTRE + 2, CENTRE, 1}, {CENTRE, CENTRE + 2, 2}};
    Load(scene);
    PlaceCamera(CENTRE, CENTRE, 0);
    DrawFrame();
    const float x0 = CellCentreX(CENTRE), z0 = CellCentreZ(CENTRE);
    // The box's own (lx, lz) = (dx m00 + dz m20, dx m02 + dz m22) - (300, 0) of the turned object.
    const MATRIX& m = RotationTable[1024].matrix;
    const auto local = [&](float dx, float dz) {
        return std::array<float, 2>{dx * m.m[0][0] + dz * m.m[2][0] - 300, dx * m.m[0][2] + dz * m.m[2][2]};
    };
    struct CASE {
        float dx, dz;
    };
    const CASE probes[] = {{0, 0}, {0, 300}, {0, -300}, {300, 0}, {-300, 0}, {150, 700}, {-150, -700}, {190, 500}, {210, 500}};
    int sheltered = 0;
    for (const CASE& c : probes) {
        const auto l = local(c.dx, c.dz);
        const bool inside = std::fabs(l[0]) < 500 && std::fabs(l[1]) < 200;
        EXPECT_EQ(IsSheltered(x0 + c.dx, -1234.0f, z0 + c.dz), inside ? 1 : 0) << c.dx << ", " << c.dz;
        sheltered += inside;
    }
    EXPECT_GE(sheltered, 3);
    EXPECT_LT(sheltered, 9);
    EXPECT_EQ(IsSheltered(CellCentreX(CENTRE + 2), 0, CellCentreZ(CENTRE)), 0) << "a roof without the flag";
    // The third roof's box is turned a quarter by its own angle: long along z, narrow along x.
    const float x2 = CellCentreX(CENTRE), z2 = CellCentreZ(CENTRE + 2);
    const MATRIX& q = RotationTable[1024].matrix;
    const float lx = 0 * q.m[0][0] + 400 * q.m[2][0], lz = 0 * q.m[0][2] + 400 * q.m[2][2];
    const bool inside = std::fabs(lx) < 500 && std::fabs(lz) < 100;
    EXPECT_EQ(IsSheltered(x2, 0, z2 + 400), inside ? 1 : 0);
    EXPECT_EQ(IsSheltered(x2, 0, z2 + 50), 1);
    EXPECT_EQ(IsSheltered(x2 + 1300, 0, z2), 0) << "beside the narrow roof";
}

// The game's sounds and the lightning ask their cover through the game-sound reads: in play that
// is this test, so a camera under the roof hears the reverb and sees no flash.
TEST_F(ShelterTest, TheGameAsksItsCoverOfThisTest) {
    SCENE scene;
    scene.models.push_back(Shelter(ROOFED, {BoxRecord(4, 0, 0, 0, 1000, 1000)}));
    scene.objects = {{CENTRE, CENTRE, 0}};
    Load(scene);
    PlaceCamera(CENTRE, CENTRE, 0);
    DrawFrame();
    const float x0 = CellCentreX(CENTRE), z0 = CellCentreZ(CENTRE);
    EXPECT_EQ(GameSoundReads.IsSheltered(x0, -500.0f, z0), 1) << "under the roof";
    EXPECT_EQ(GameSoundReads.IsSheltered(x0 + 700, -500.0f, z0), 0) << "beside it";
}

}  // namespace
}  // namespace mapdraw

// ---- Road glints ------------------------------------------------------------------------------

namespace {

class RoadGlintTest : public testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < SINE_TABLE_ENTRIES; i++) SineTable[i] = ComputeSineEntry(i & ANGLE_MASK);
        FocalLength = DEFAULT_FOCAL_LENGTH;
        ScreenWidth = 320;
        ScreenHeight = 240;
        BuildReciprocalTable();
        DrawDistance = 20000.0f;
        ScreenCentre = {160.0f, 120.0f};
        CameraPosition = {0, -300, 0, 0};
        CameraAngles = {0, 0, 0};
        UpdateCameraMatrix();
        RoadGlintCount = 0;
    }
    void TearDown() override { RoadGlintCount = 0; }
    static void Add(float x, float z) {
        const float at[3] = {x, -500.0f, z};
        AddRoadGlint(at, 6, 200);
    }
    static std::vector<float> Listed() {
        std::vector<float> z;
        for (const ROAD_GLINT* g = ListRoadGlints(); g; g = g->next) z.push_back(g->position[2]);
        return z;
    }
};

TEST_F(RoadGlintTest, AHundredGlintsAreQueuedAFrameAndNoMore) {
    for (int i = 0; i < 101; i++) Add(0, 3000.0f + float(i));
    EXPECT_EQ(RoadGlintCount, 100);
    EXPECT_EQ(RoadGlints[99].position[2], 3099.0f);
    EXPECT_EQ(Listed().size(), size_t(100));
}

// Only glints whose light end lies on the screen and whose both ends lie between the near and
// the far plane are listed, the farthest first whatever the order they came in.
TEST_F(RoadGlintTest, OnlyGlintsSeenAtBothEndsAreListedFarthestFirst) {
    Add(0, 3000);
    Add(0, 25000);  // beyond the far plane
    Add(5000, 3000);  // its light end off the right of the screen
    Add(0, 9000);
    Add(0, -3000);  // behind the camera
    Add(0, 1500);
    Add(0, 6000);
    EXPECT_EQ(Listed(), (std::vector<float>{9000, 6000, 3000, 1500}));
    const ROAD_GLINT& g = RoadGlints[0];
    EXPECT_GT(g.a.x, 0);
    EXPECT_EQ(g.a.y, g.b.y);
    EXPECT_GT(g.b.x, g.a.x);
    EXPECT_GT(g.d.y, g.a.y) << "the viewer end lies nearer, lower on the screen";
    EXPECT_GT(g.viewerReciprocal, g.lightReciprocal);
    EXPECT_LE(g.d.x, g.e.x);
    EXPECT_LE(g.e.x, g.c.x);
}

}  // namespace
