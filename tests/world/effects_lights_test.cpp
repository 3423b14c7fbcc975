// The sprite list's order, and what the car and world lights append to it: lamp placement and
// breaking, twin lamps, the indicator blink, the siren pattern, street lamps, the lamp-trail
// slots. The camera stands at the origin looking along +z.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Engine/3dfx/lights.h"
#include "frontend/config.h"
#include "frontend/gvars.h"
#include "interface/pause.h"
#include "platform/gameloop.h"
#include "platform/maths.h"
#include "vehicles/car_models.h"
#include "vehicles/cars.h"
#include "vehicles/cosmetics.h"
#include "world/car_lights.h"
#include "vehicles/traffic.h"
#include "world/effects.h"
#include "world/effects_pools.h"
#include "world/light_sprites.h"
#include "world/lighting.h"
#include "world/sprites.h"

namespace {

// Drives the lamp, glow and smoke-sprite code through global pools and checks the exact records
// left behind. Each test sets up one car, light or particle, calls a draw or add function, then
// reads the lamp and glow arrays or walks the linked sprite list. Records pile up across calls, so
// tests that loop over cases empty the lists before each one. Trail slots work over two steps: a
// key is queued while drawing, and a separate update gives it a slot that later draws find.
const EFFECT_TEXTURE kTexture = {2, 1, 1, 16, 16};
constexpr int kCar = 1;

// Puts one car straight ahead of the camera with hand-placed light points. The car and cosmetics
// slots are globals shared with other tests, so the old contents are kept here and put back in
// TearDown.
class EffectLights : public testing::Test {
protected:
    void SetUp() override {
        // The mask wraps the index, so entries past a full turn repeat the start of the table.
        for (int i = 0; i < SINE_TABLE_ENTRIES; i++) SineTable[i] = ComputeSineEntry(i & ANGLE_MASK);
        // With the camera at the origin and no rotation, a point's world z is also its view depth.
        // Tests can therefore write a depth straight into a position.
        CameraPosition = {0, 0, 0, 0};
        CameraAngles = {0, 0, 0};
        UpdateCameraMatrix();
        ResetSmokePool();
        ResetEffectLists();
        GamePaused = 0;
        Night = 1;
        LampsOn = 1;
        CarLightsOn = 1;
        CarLytTexture = GlowTexture = CarLightTexture = LightTexture = &kTexture;
        keptCar_ = Cars[kCar];
        keptCosmetics_ = CarCosmetics[3];
        Cars[kCar] = CAR_STATE{};
        Cars[kCar].model = 3;
        Cars[kCar].position[2] = 3000;
        // The diagonal is 4096, which is one in this fixed-point format, so the car is unrotated.
        // A light point then only needs the car's position added: z 400 on a car at 3000 lands at
        // 3400.
        Cars[kCar].rotation[0] = Cars[kCar].rotation[4] = Cars[kCar].rotation[8] = 4096;
        IdentityMatrix(&CarMatrix[kCar].matrix);
        CAR_COSMETICS& c = CarCosmetics[3];
        // Blank cosmetics leave lightFlags at zero, which gives single rear lamps; the twin-lamp
        // test sets the flags itself.
        c = CAR_COSMETICS{};
        c.lightPoints[6] = {60, -40, 400, {}};
        c.lightPoints[7] = {-60, -40, 400, {}};
        c.lightPoints[10] = {0, -150, 0, {}};
        c.lightPoints[4] = {80, -40, 410, {}};
        c.lightPoints[5] = {-80, -40, 410, {}};
        c.lightPoints[2] = {80, -40, -410, {}};
        c.lightPoints[3] = {-80, -40, -410, {}};
    }
    void TearDown() override {
        Cars[kCar] = keptCar_;
        CarCosmetics[3] = keptCosmetics_;
        CarLytTexture = GlowTexture = CarLightTexture = LightTexture = nullptr;
        Night = 0;
        ResetEffectLists();
    }

    // Follows the links from the head, so the result shows the list's real order and is empty when
    // nothing was linked.
    static std::vector<float> ListDepths() {
        std::vector<float> depths;
        for (SPRITE_LINK* e = SpriteListHead; e; e = e->next) depths.push_back(e->depth);
        return depths;
    }

    CAR_STATE keptCar_;
    CAR_COSMETICS keptCosmetics_;
};

// In these cases the first accepted sprite stays at the head and each later one appears directly
// behind it, so the rest come out in reverse order of adding: 100, 300, 200, 250 is listed as 100,
// 250, 200, 300. The last case fixes the near limit: 49 is left out, 50 is kept.
TEST_F(EffectLights, TheListKeepsItsFirstEntryAtTheHeadAndOrdersTheRestByDepth) {
    struct CASE {
        std::vector<float> depths, listed;
    };
    const CASE cases[] = {
        {{100, 200, 150}, {100, 150, 200}},
        {{100, 300, 200, 250}, {100, 250, 200, 300}},
        {{500, 100, 700}, {500, 700, 100}},
        {{49, 50, 60}, {50, 60}},
    };
    for (const CASE& c : cases) {
        // Particles from the previous case would otherwise still be alive and join this case's
        // list.
        ResetSmokePool();
        ResetEffectLists();
        for (float z : c.depths) {
            SMOKE_PARTICLE& p = SmokeParticles[AllocSmoke()];
            p.link.flags = PARTICLE_SMOKE | PARTICLE_ALIVE;
            p.position[2] = z;
        }
        SortSmokeSprites();
        EXPECT_EQ(ListDepths(), c.listed);
    }
}

TEST_F(EffectLights, LampSpritesAndGlowsJoinTheSameList) {
    LampSprites[0].view[2] = 400;
    LampSpriteCount = 1;
    GlowList[0].view[2] = 40;
    GlowList[1].view[2] = 900;
    GlowCount = 2;
    SMOKE_PARTICLE& p = SmokeParticles[AllocSmoke()];
    p.link.flags = PARTICLE_SMOKE | PARTICLE_ALIVE;
    p.position[2] = 600;
    BuildSpriteList();
    // The smoke at 600 takes the head, the lamp at 400 goes behind it, and the glow at 900 then
    // goes between the two. The glow at 40 is nearer than 50 and is dropped.
    EXPECT_EQ(ListDepths(), (std::vector<float>{600, 900, 400}));
    // Gets from the link back to the record that holds it, proving that the entry belongs to the
    // second glow and not just to something of equal depth.
    EXPECT_EQ(SpriteRecord<GLOW>(SpriteListHead->next), &GlowList[1]);
}

TEST_F(EffectLights, RearLampsShiftBackWithDamageAndBreakAtTheLimit) {
    struct CASE {
        int32_t zone4, zone3;
        std::vector<float> zs;  // of the lamps in order: rear lamp 1 (zone 4), rear lamp 2 (zone 3)
    };
    // The expected shift is one unit for each whole 128 of damage: 128 gives 3399 and 499 gives
    // 3397. At 500 the lamp is gone, and the other lamp moves up to index 0, which is why the
    // lists shrink.
    const CASE cases[] = {
        {0, 0, {3400, 3400}},
        {499, 0, {3397, 3400}},
        {500, 0, {3400}},
        {128, 499, {3399, 3397}},
        {500, 500, {}},
    };
    for (const CASE& c : cases) {
        ResetEffectLists();
        Cars[kCar].damageZones[4] = c.zone4;
        Cars[kCar].damageZones[3] = c.zone3;
        DrawTailLights(kCar);
        std::vector<float> zs;
        for (int i = 0; i < LampSpriteCount; i++) zs.push_back(LampSprites[i].world[2]);
        EXPECT_EQ(zs, c.zs) << "damage " << c.zone4 << ", " << c.zone3;
    }
    ResetEffectLists();
    Cars[kCar].damageZones[4] = 0;
    Cars[kCar].damageZones[3] = 0;
    DrawTailLights(kCar);
    ASSERT_EQ(LampSpriteCount, 2);
    EXPECT_EQ(LampSprites[0].world[0], -60.0f);
    EXPECT_EQ(LampSprites[0].light, 4);
    EXPECT_EQ(LampSprites[1].light, 6);
    EXPECT_EQ(LampSprites[0].link.flags, LAMP_REAR);
    EXPECT_EQ(GlowCount, 0);
}

// The expected offsets fit 10 plus 4 times the digit in bits 8 to 11: 0x4300 gives 10 + 3 * 4 = 22
// and 0x5100 gives 10 + 1 * 4 = 14. The 0x1000 bit turns the pair from side by side to one above
// the other.
TEST_F(EffectLights, TwinRearLampsSitEitherSideOfTheirPoint) {
    struct CASE {
        uint16_t flags;
        float dx, dy;
    };
    const CASE cases[] = {{0x4000, 10, 0}, {0x4300, 22, 0}, {0x5100, 0, 14}};
    for (const CASE& c : cases) {
        ResetEffectLists();
        CarCosmetics[3].lightFlags = c.flags;
        DrawTailLights(kCar);
        ASSERT_EQ(LampSpriteCount, 4);
        EXPECT_EQ(LampSprites[0].world[0], -60.0f - c.dx);
        EXPECT_EQ(LampSprites[1].world[0], -60.0f + c.dx);
        EXPECT_EQ(LampSprites[0].world[1], -40.0f - c.dy);
        EXPECT_EQ(LampSprites[1].world[1], -40.0f + c.dy);
        // Each rear lamp has two light numbers, 4 and 5 for the first and 6 and 7 for the second.
        // A single lamp uses the even one.
        EXPECT_EQ(LampSprites[1].light, 5);
        EXPECT_EQ(LampSprites[3].light, 7);
    }
}

TEST_F(EffectLights, BrakeLampsNeedTheCarsBackAndTailLampsTheNight) {
    struct CASE {
        int16_t cameraYaw;
        int32_t night;
        int brakeLamps, brakeGlows, tailLamps;
    };
    const CASE cases[] = {
        {0, 1, 2, 2, 2},       // from behind at night: lamps and glows
        {0, 0, 2, 0, 0},       // by day brake lamps show, without glows
        {2048, 1, 0, 0, 2},    // from the front: no brake lamps, tail lamps still
        {800, 1, 2, 2, 2},     // at the edge of the facing test
    };
    for (const CASE& c : cases) {
        // Angles run 4096 to the turn, so 2048 looks from the opposite side and 800 is about 70
        // degrees. Only the angles change; the test does not rebuild the camera matrix.
        CameraAngles = {0, c.cameraYaw, 0};
        Night = c.night;
        ResetEffectLists();
        DrawBrakeLights(kCar);
        EXPECT_EQ(LampSpriteCount, c.brakeLamps) << c.cameraYaw;
        EXPECT_EQ(GlowCount, c.brakeGlows) << c.cameraYaw;
        ResetEffectLists();
        DrawTailLights(kCar);
        EXPECT_EQ(LampSpriteCount, c.tailLamps) << c.cameraYaw;
    }
}

// At night a traffic car shows headlights and tail lamps while it drives, none while parked;
// the player's car shows them while its lights are switched on.
TEST_F(EffectLights, ParkedCarsAndThePlayerWithLightsOffShowNoLamps) {
    const struct {
        const char* what;
        int car;
        uint8_t control;
        int32_t lightsOn;
        bool lit;
    } cases[] = {
        {"driving traffic car", kCar, CONTROL_DRIVING, 1, true},
        {"parked traffic car", kCar, CONTROL_PARKED, 1, false},
        {"player, lights on", PLAYER_CAR, CONTROL_FREE, 1, true},
        {"player, lights off", PLAYER_CAR, CONTROL_FREE, 0, false},
    };
    // TearDown restores only the fixture's own car, so this test must put back the player's car
    // and the traffic slot itself.
    const CAR_STATE keptPlayer = Cars[PLAYER_CAR];
    Cars[PLAYER_CAR] = Cars[kCar];
    CarMatrix[PLAYER_CAR] = CarMatrix[kCar];
    for (const auto& c : cases) {
        // Traffic slots are numbered one below their car, so car 1 uses slot 0. The player's rows
        // are decided by CarLightsOn instead.
        TrafficSlots[kCar - 1].control = c.control;
        CarLightsOn = c.lightsOn;
        ResetEffectLists();
        DrawTailLights(c.car);
        // Tail lamps are counted as lamp sprites but headlights as glows, hence the two different
        // counters.
        EXPECT_EQ(LampSpriteCount > 0, c.lit) << c.what << ": tail lamps";
        ResetEffectLists();
        CameraAngles = {0, 2048, 0};  // from the front
        DrawHeadlights(c.car);
        EXPECT_EQ(GlowCount > 0, c.lit) << c.what << ": headlights";
        CameraAngles = {0, 0, 0};
    }
    TrafficSlots[kCar - 1] = TRAFFIC_SLOT{};
    Cars[PLAYER_CAR] = keptPlayer;
    CarLightsOn = 1;
}

TEST_F(EffectLights, IndicatorsBlinkTwicePerTurnOfTheirPhase) {
    std::vector<int> levels(32);
    // Each call advances the phase before drawing, so starting at 31 makes the first call wrap to
    // 0 and keeps the loop variable in step.
    IndicatorPhase[kCar] = 31;
    for (int phase = 0; phase < 32; phase++) {
        ResetEffectLists();
        DrawIndicators(kCar, 0);
        ASSERT_EQ(IndicatorPhase[kCar], phase);
        ASSERT_EQ(LampSpriteCount, 1);  // the front one faces away
        levels[size_t(phase)] = LampSprites[0].intensity;
    }
    // Each level holds for two calls and the pattern repeats after 16. Phase 8 is the peak: 8 / 2
    // * 64 - 1 = 255, and phase 2 gives 63.
    const int expected[32] = {0,   0,   63,  63,  127, 127, 191, 191, 255, 255, 191, 191, 127, 127, 63, 63,
                              0,   0,   63,  63,  127, 127, 191, 191, 255, 255, 191, 191, 127, 127, 63, 63};
    EXPECT_EQ(levels, std::vector<int>(expected, expected + 32));
    EXPECT_EQ(LampSprites[0].link.flags, LAMP_REAR_INDICATOR);
    GamePaused = 1;
    DrawIndicators(kCar, 2);
    // The loop ended on phase 31, and a paused call must leave it there.
    EXPECT_EQ(IndicatorPhase[kCar], 31);
}

TEST_F(EffectLights, AFullLampListTakesNoIndicator) {
    // Only the count is forced up, so any function that adds a lamp without checking the limit
    // shows up as a changed count.
    LampSpriteCount = LAMP_SPRITE_LIMIT;
    DrawIndicators(kCar, 2);
    EXPECT_EQ(LampSpriteCount, LAMP_SPRITE_LIMIT);
    DrawReversingLights(kCar);
    DrawTailLights(kCar);
    EXPECT_EQ(LampSpriteCount, LAMP_SPRITE_LIMIT);
}

// Lamps 1..4 are side +1 from the outside in, 5..8 side -1 likewise.
TEST_F(EffectLights, TheSirenLightsItsLampsByPhase) {
    struct CASE {
        int32_t car;
        int16_t angle;
        std::vector<std::pair<int, int>> lit;  // lamp, light type
    };
    // The pattern depends on the car number plus the angle in steps of 512, so neighbouring cars
    // flash out of step. Car 0 at step 7 and car 1 at step 6 both reach phase 7 and light the same
    // lamps.
    const CASE cases[] = {
        {0, 0, {{1, 9}, {2, 11}, {3, 9}}},
        {1, 0, {{1, 11}, {2, 9}}},
        {2, 0, {{1, 9}, {8, 12}}},
        {3, 0, {{7, 12}, {8, 10}}},
        {0, 7 << 9, {{3, 11}, {4, 9}}},
        {1, 6 << 9, {{3, 11}, {4, 9}}},
    };
    const float xs[4] = {112, 90, 68, 48};
    for (const CASE& c : cases) {
        ResetEffectLists();
        const CAR_STATE kept = Cars[c.car];
        const MATRIX keptMatrix = CarMatrix[c.car].matrix;
        // Every car number borrows the test car's place and matrix, so only the phase differs and
        // a glow's world x tells which lamp it is.
        Cars[c.car] = Cars[kCar];
        CarMatrix[c.car].matrix = CarMatrix[kCar].matrix;
        // Ordinary glows need this switch on. A siren must show with it off, and must leave it off
        // afterwards.
        LampsOn = 0;
        DrawSirenLights(c.car, &c.angle, 1.0f);
        EXPECT_EQ(LampsOn, 0u);
        std::vector<std::pair<int, int>> lit;
        for (int i = 0; i < GlowCount; i++) {
            const float x = GlowList[i].world[0];
            for (int k = 0; k < 4; k++) {
                if (x == xs[k]) lit.push_back({k + 1, GlowList[i].type});
                if (x == -xs[k]) lit.push_back({k + 5, GlowList[i].type});
            }
        }
        // Sorting makes the comparison independent of the order in which the lamps were drawn.
        std::sort(lit.begin(), lit.end());
        EXPECT_EQ(lit, c.lit) << "car " << c.car << " angle " << c.angle;
        Cars[c.car] = kept;
        CarMatrix[c.car].matrix = keptMatrix;
    }
}

TEST_F(EffectLights, ASirenOnAnOverturnedCarOrStandingStillShowsNothing) {
    const int16_t angle = 0;
    DrawSirenLights(kCar, &angle, 0.005f);
    EXPECT_EQ(GlowCount, 0);
    // This element is 4096 on an upright car and shrinks as it tips. The limit of 100 is reached
    // at nearly 89 degrees, so a car almost on its side still shows its siren.
    Cars[kCar].rotation[4] = 99;
    DrawSirenLights(kCar, &angle, 1.0f);
    EXPECT_EQ(GlowCount, 0);
    Cars[kCar].rotation[4] = 100;
    DrawSirenLights(kCar, &angle, 1.0f);
    EXPECT_EQ(GlowCount, 2);  // car 1 at angle 0: phase 1
}

TEST_F(EffectLights, AStreetLampDimsWithItsHitsAndGoesDarkAfterTwo) {
    ASSERT_NE(BuildRotationTable(1), nullptr);
    ClearDynamicLights();
    struct CASE {
        int32_t hits, paused;
        int glows;
        int lowest, highest;
    };
    // Each hit takes 64 off the brightness: 255, 191, 127. After two hits a running game may give
    // any level from 0 to 127, while a paused one holds 127; from three hits on no glow is added.
    const CASE cases[] = {{0, 0, 1, 255, 255}, {1, 1, 1, 191, 191}, {2, 1, 1, 127, 127},
                          {2, 0, 1, 0, 127},   {3, 0, 0, 0, 0},     {5, 1, 0, 0, 0}};
    for (const CASE& c : cases) {
        ResetEffectLists();
        GamePaused = c.paused;
        const LIGHT_OBJECT lamp{{0, -300, 2000}, 0, 77, c.hits};
        const float offset[3] = {0, -200, 0};
        DrawStreetLamp(&lamp, offset, 7, 40);
        ASSERT_EQ(GlowCount, c.glows) << c.hits;
        if (!c.glows) continue;
        EXPECT_GE(GlowList[0].intensity, c.lowest);
        EXPECT_LE(GlowList[0].intensity, c.highest);
        EXPECT_EQ(GlowList[0].link.flags, 0x40002u);
        // The lamp's own height and the offset add up: -300 - 200 = -500.
        EXPECT_EQ(GlowList[0].world[1], -500.0f);
        EXPECT_EQ(GlowList[0].heading, 40);
    }
    GamePaused = 0;
    FreeRotationTable();
}

TEST_F(EffectLights, TrafficLampsKeepTheirTrailSlotFromFrameToFrame) {
    ASSERT_NE(BuildRotationTable(1), nullptr);
    ClearLightTrails();
    const LIGHT_OBJECT light{{0, -300, 2000}, 0, 1000, 0};
    const float red[3] = {0, -100, 0};
    RenderedFrames = 10;
    DrawLampFlare(&light, red, 512);
    ASSERT_EQ(GlowCount, 1);
    // On first sight the key is only queued, so the glow has no slot and no trail class yet. The
    // update below assigns the slot.
    EXPECT_EQ(GlowList[0].trail, -1);
    EXPECT_EQ(GlowList[0].link.flags & TRAIL_CLASSES, 0u);
    EXPECT_EQ(GlowList[0].type, 1 | GLOW_DIRECTIONAL);
    UpdateLampFlares();
    RenderedFrames = 11;
    // Emptying the glow list must not touch the trail slots, or the lamp would lose its trail
    // between frames.
    ResetEffectLists();
    DrawLampFlare(&light, red, 2048);
    ASSERT_EQ(GlowCount, 1);
    EXPECT_EQ(GlowList[0].trail, 0);
    EXPECT_EQ(GlowList[0].link.flags & TRAIL_CLASSES, TRAIL_LAMP);
    EXPECT_EQ(GlowList[0].type & 127, 2);
    FreeRotationTable();
}

TEST_F(EffectLights, ThirtyLampTrailSlotsAndAQueueOfThirty) {
    ClearLightTrails();
    // The call returns the key's slot, or -1 when it has none yet, and queues the key in that
    // case. The queue holds 30, so key 31 is dropped.
    for (uint32_t key = 1; key <= 31; key++) EXPECT_EQ(AddLampFlare(key), -1);
    EXPECT_EQ(LampTrailKeyCount, LAMP_TRAIL_COUNT);
    UpdateLampFlares();
    EXPECT_EQ(LampTrailKeyCount, 0);
    // The last queued key took the first slot.
    EXPECT_EQ(AddLampFlare(30), 0);
    // Slots are filled from the end of the queue, so key 30 has slot 0 and key 1, queued first,
    // has slot 29.
    EXPECT_EQ(AddLampFlare(1), 29);
    EXPECT_EQ(AddLampFlare(31), -1);
    // Slots whose keys were not asked for since the last update become free, which makes room for
    // key 31 while keys 30 and 1 stay put.
    UpdateLampFlares();
    // Slot 0 and 29 were in use; 31 takes slot 1.
    EXPECT_EQ(AddLampFlare(31), 1);
    EXPECT_EQ(AddLampFlare(30), 0);
}

TEST_F(EffectLights, GlowsNeedTheLampsSwitchedOnAndTheirTexture) {
    const float view[3] = {0, 0, 1000}, world[3] = {0, 0, 1000};
    LampsOn = 0;
    AddCarLight(view, world, 0, 0, 4, 1, kCar, 0);
    EXPECT_EQ(GlowCount, 0);
    LampsOn = 1;
    CarLytTexture = nullptr;
    AddCarLight(view, world, 0, 0, 4, 1, kCar, 0);
    EXPECT_EQ(GlowCount, 0);
    CarLytTexture = &kTexture;
    // The light argument carries flags above its type: 0x800004 leaves type 4 in the record and
    // passes 0x800000 on to the link flags. The stored depth is 10 nearer than given, 990 for
    // 1000.
    AddCarLight(view, world, 7, 9, 0x800004, 1, kCar, 3);
    ASSERT_EQ(GlowCount, 1);
    EXPECT_EQ(GlowList[0].view[2], 990.0f);
    EXPECT_EQ(GlowList[0].link.flags, 0x820002u);
    EXPECT_EQ(GlowList[0].type, 4 | GLOW_DIRECTIONAL);
    EXPECT_EQ(GlowList[0].pitch, 7);
    EXPECT_EQ(GlowList[0].heading, 9);
    EXPECT_EQ(GlowList[0].trail, 3);
    GlowCount = GLOW_LIMIT;
    AddCarLight(view, world, 0, 0, 4, 1, kCar, 0);
    EXPECT_EQ(GlowCount, GLOW_LIMIT);
}

}  // namespace
