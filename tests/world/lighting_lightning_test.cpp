// Lightning over a night level, stepped by the tick: when flashes start and end, what a flash
// does to the sky and the light, cover, thunder, and that drawn frames leave it alone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "Engine/3dfx/lights.h"
#include "Engine/3dfx/model.h"
#include "frontend/config.h"
#include "frontend/gvars.h"
#include "platform/gamesounds.h"
#include "vehicles/cars.h"
#include "world/daynight.h"
#include "world/lighting.h"
#include "world/lightning.h"
#include "world/map.h"
#include "world/models.h"

namespace {

// Steps the night storm with UpdateNightLights, one call a tick, and checks the flash timer, sky
// colour, light and thunder countdown. SetUp places a hand-built sky with one polygon in
// ModelTable[0], where the lighting code writes the colour that the tests read back. All storm
// state is global, so SetUp resets it and sets up the level light before the first tick, and
// TearDown removes the model while its bytes still exist.
struct SkyModel {
    // One block holds the MODEL and, right behind it, a polygon of type 4. The polygons pointer
    // leads into this same block, so a copied SkyModel would still point into the original.
    std::vector<uint8_t> bytes = std::vector<uint8_t>(sizeof(MODEL) + PolygonSizeTable[4]);
    MODEL* model() { return reinterpret_cast<MODEL*>(bytes.data()); }
    SkyModel() {
        model()->polygonCount = 1;
        model()->polygons = bytes.data() + sizeof(MODEL);
        model()->polygons[0] = 4;
    }
    const float* colour() { return PolygonFloats(model()->polygons, LayoutOfType(4).colour); }
};

class LightningTest : public testing::Test {
protected:
    SkyModel sky;
    GAME_SOUND_READS keptReads = GameSoundReads;

    void SetUp() override {
        ModelTable[0] = sky.model();
        ModelCount = 1;
        Night = Lightning = 1;
        Dawn = Dusk = Raining = 0;
        ResetEnvironment();
        SetLevelLight(0.0f, 1.0f, 0.0f, 0.5f);
        InitLevelLighting();
        ThunderCountdown = -1;
        CameraPosition = {0, 0, 0, 0};
        std::srand(1234);
    }
    void TearDown() override {
        GameSoundReads = keptReads;
        ModelTable[0] = nullptr;
        ModelCount = 0;
        Night = Lightning = 0;
        ThunderCountdown = -1;
    }

    bool SkyIsBase() { return sky.colour()[0] == 128 && sky.colour()[1] == 128 && sky.colour()[2] == 128; }
    // The flash range of 224 to 255 lies well apart from the base of 128, so a sky cannot pass as
    // both.
    bool SkyIsFlash() {
        for (int k = 0; k < 3; k++)
            if (sky.colour()[k] < 224 || sky.colour()[k] > 255) return false;
        return true;
    }
    static bool LightIs(const VECTOR& light, float ambient) {
        return LightDirection.y == light.y && AmbientLight == ambient;
    }
};

TEST_F(LightningTest, AFlashStartsWhenTheTimerRunsOutLastsThirtyTicksAndSchedulesThunder) {
    UpdateNightLights();
    EXPECT_EQ(LightningFlashOn, 1) << "a new level's first flash comes at once";
    EXPECT_EQ(LightningTimer, 30);
    EXPECT_EQ(ThunderCountdown, 45);
    // The starting call leaves the timer at 30; tick 1 brings it to 29 and tick 30 to 0 with the
    // flash still on. Only the call after that ends it.
    for (int tick = 1; tick <= 30; tick++) {
        UpdateNightLights();
        ASSERT_EQ(LightningFlashOn, 1) << tick;
        ASSERT_EQ(LightningTimer, 30 - tick);
    }
    UpdateNightLights();
    EXPECT_EQ(LightningFlashOn, 0);
    EXPECT_TRUE(SkyIsBase());
    EXPECT_TRUE(LightIs(NightLight, NightAmbient));
    const int32_t pause = LightningTimer;
    ASSERT_GE(pause, 0);
    ASSERT_LE(pause, 511);
    // The loop stops with the timer at 1, and the next call starts the flash. For a pause of 0 or
    // 1 the loop does not run at all.
    for (int tick = 1; tick < pause; tick++) {
        UpdateNightLights();
        ASSERT_EQ(LightningFlashOn, 0);
        ASSERT_EQ(LightningTimer, pause - tick);
    }
    UpdateNightLights();
    EXPECT_EQ(LightningFlashOn, 1) << "the next flash after the pause";
}

TEST_F(LightningTest, EveryTickShowsEitherTheNightSkyAndLightOrAFlash) {
    int flashes = 0, darkFlashTicks = 0, dayLit = 0;
    for (int tick = 0; tick < 5000; tick++) {
        UpdateNightLights();
        if (SkyIsFlash()) {
            ASSERT_TRUE(LightIs(DayLight, DayAmbient) || LightIs(NightLight, NightAmbient)) << tick;
            flashes++;
            dayLit += LightIs(DayLight, DayAmbient);
        } else {
            ASSERT_TRUE(SkyIsBase() || tick == 0) << "tick " << tick << " left the sky flashed";
            // A timer of 30 marks the tick that starts a flash, which is left out of the dark
            // ticks.
            if (LightningFlashOn && LightningTimer < 30) {
                ASSERT_TRUE(LightIs(NightLight, NightAmbient)) << tick;
                darkFlashTicks++;
            }
        }
    }
    EXPECT_GT(flashes, 0);
    EXPECT_GT(dayLit, 0);
    EXPECT_GT(darkFlashTicks, flashes) << "most ticks of a flash stay dark";
}

TEST_F(LightningTest, UnderCoverNeitherTheCameraNorThePlayerSeesAFlash) {
    // A lambda can use a static variable without capturing it, so the sheltered position can
    // change between passes.
    static float coverX;
    Cars[PLAYER_CAR].position[0] = 7000;
    GameSoundReads.IsSheltered = [](float x, float, float) { return x == coverX ? 1 : 0; };
    for (float cover : {0.0f /* the camera */, 7000.0f /* the player's car */}) {
        coverX = cover;
        // Both passes restart the storm with the same seed, so they differ only in who is under
        // cover.
        ResetEnvironment();
        std::srand(1234);
        int flashTicks = 0;
        for (int tick = 0; tick < 3000; tick++) {
            UpdateNightLights();
            flashTicks += LightningFlashOn;
            ASSERT_FALSE(SkyIsFlash()) << cover << ", tick " << tick;
            ASSERT_TRUE(LightIs(NightLight, NightAmbient)) << cover << ", tick " << tick;
        }
        EXPECT_GT(flashTicks, 0) << "the storm goes on, unseen";
    }
    Cars[PLAYER_CAR] = {};
}

TEST_F(LightningTest, DrawnFramesLeaveTheStormWhereTheTickPutIt) {
    // The first call starts a flash at 30 and nine more bring the timer to 21, so the frames are
    // drawn in mid-flash.
    for (int tick = 0; tick < 10; tick++) UpdateNightLights();
    const int32_t on = LightningFlashOn, timer = LightningTimer, phase = SirenLightPhase;
    for (int frame = 0; frame < 100; frame++) {
        ClearDynamicLights();
        AddDynamicLights();
    }
    EXPECT_EQ(LightningFlashOn, on);
    EXPECT_EQ(LightningTimer, timer);
    EXPECT_EQ(SirenLightPhase, phase);
}

TEST_F(LightningTest, WithoutTheStormTheNightTickLeavesTheSkyAlone) {
    Lightning = 0;
    // This colour is neither the base nor a flash, so a tick that wrote either would show.
    SetSkyColour(1, 2, 3);
    for (int tick = 0; tick < 100; tick++) UpdateNightLights();
    EXPECT_EQ(sky.colour()[0], 1.0f);
    EXPECT_EQ(LightningFlashOn, 0);
    EXPECT_EQ(ThunderCountdown, -1);
}

}  // namespace
