// The dawn and dusk fades driven tick by tick from a level's start, checked against their
// schedules: which ticks count, when the night and the lamps switch, the night light level, the
// sky colour the sky models get and the light's easing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <functional>
#include <vector>

#include "Engine/3dfx/lights.h"
#include "Engine/3dfx/model.h"
#include "frontend/config.h"
#include "frontend/gvars.h"
#include "interface/pause.h"
#include "world/daynight.h"
#include "world/lighting.h"
#include "world/lightning.h"
#include "world/map.h"
#include "world/models.h"

namespace {

// A sky model of one flat textured quad, standing in model slot 0.
struct SkyModel {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(sizeof(MODEL) + PolygonSizeTable[5]);
    MODEL* model() { return reinterpret_cast<MODEL*>(bytes.data()); }
    SkyModel() {
        model()->polygonCount = 1;
        model()->polygons = bytes.data() + sizeof(MODEL);
        model()->polygons[0] = 5;
    }
    const float* colour() { return PolygonFloats(model()->polygons, LayoutOfType(5).colour); }
};

struct LEVEL_KIND {
    int32_t night, dawn, dusk;
};

constexpr float LEVEL_LIGHT[3] = {0.6f, 0.64f, -0.48f};  // already of unit length
constexpr float LEVEL_AMBIENT = 0.5f;

class FadeTest : public testing::Test {
protected:
    SkyModel sky;

    void SetUp() override {
        ModelTable[0] = sky.model();
        ModelCount = 1;
        GamePaused = 0;
        NightBrightness = 0;
        Raining = Lightning = 0;
    }
    void TearDown() override {
        ModelTable[0] = nullptr;
        ModelCount = 0;
        Night = Dawn = Dusk = 0;
        LampsOn = 0;
    }

    // The lighting part of a level start, in the order the start runs it.
    static void StartLevel(LEVEL_KIND kind) {
        Night = kind.night, Dawn = kind.dawn, Dusk = kind.dusk;
        LampsOn = uint32_t(kind.night);
        ResetEnvironment();
        SetLevelLight(LEVEL_LIGHT[0], LEVEL_LIGHT[1], LEVEL_LIGHT[2], LEVEL_AMBIENT);
        if (Night) InitLevelLighting();
        TickCounter = 0;
    }

    // Runs ticks until the fade has counted `calls` calls in all, checking that the ticks between
    // counted ones change nothing.
    void RunCalls(void (*fade)(), uint32_t mask, int32_t calls) {
        while (DayNightFadeCounter < calls) {
            const int32_t before = DayNightFadeCounter;
            const int32_t level = NightLightLevel;
            fade();
            if (TickCounter & mask) {
                ASSERT_EQ(DayNightFadeCounter, before) << "tick " << TickCounter;
                ASSERT_EQ(NightLightLevel, level) << "tick " << TickCounter;
            } else {
                ASSERT_EQ(DayNightFadeCounter, before + 1) << "tick " << TickCounter;
            }
            TickCounter++;
        }
    }

    void ExpectSky(const SKY_COLOUR& expected, const char* what) {
        EXPECT_EQ(sky.colour()[0], float(expected.r)) << what;
        EXPECT_EQ(sky.colour()[1], float(expected.g)) << what;
        EXPECT_EQ(sky.colour()[2], float(expected.b)) << what;
    }
};

struct SCHEDULE_ROW {
    int32_t calls;  // counted calls so far
    int32_t night, lamps, level;
    SKY_COLOUR sky;
};

void ExpectRow(const SCHEDULE_ROW& row, const SKY_COLOUR& sky) {
    EXPECT_EQ(Night, row.night) << "after " << row.calls << " calls";
    EXPECT_EQ(LampsOn, uint32_t(row.lamps)) << "after " << row.calls << " calls";
    EXPECT_EQ(NightOnlyModelsShown(), row.night) << "after " << row.calls << " calls";
    EXPECT_EQ(NightLightLevel, row.level) << "after " << row.calls << " calls";
    EXPECT_EQ(sky.r, row.sky.r) << "after " << row.calls << " calls";
    EXPECT_EQ(sky.g, row.sky.g) << "after " << row.calls << " calls";
    EXPECT_EQ(sky.b, row.sky.b) << "after " << row.calls << " calls";
}

// Every 8th tick counts; a step is 30 calls. Red rises from step 2, green from 4, blue from 6;
// the night light level falls by 2 from step 13 and stops at 1; step 19 ends the night.
const SCHEDULE_ROW DawnSchedule[] = {
    {1, 1, 1, 255, {50, 50, 50}},     {60, 1, 1, 255, {50, 50, 50}},    {61, 1, 1, 255, {51, 50, 50}},
    {121, 1, 1, 255, {111, 51, 50}},  {181, 1, 1, 255, {171, 111, 51}}, {390, 1, 1, 255, {255, 255, 255}},
    {391, 1, 1, 253, {255, 255, 255}}, {516, 1, 1, 3, {255, 255, 255}}, {517, 1, 1, 1, {255, 255, 255}},
    {570, 1, 1, 1, {255, 255, 255}},  {571, 0, 0, 1, {255, 255, 255}},  {700, 0, 0, 1, {255, 255, 255}},
};

TEST_F(FadeTest, DawnFollowsItsScheduleTickByTick) {
    StartLevel({1, 1, 0});
    EXPECT_EQ(NightLightLevel, 255);
    for (const SCHEDULE_ROW& row : DawnSchedule) {
        RunCalls(FadeToDay, 7, row.calls);
        ExpectRow(row, DawnSkyColour);
        if (row.calls > 30 && row.calls <= 570) ExpectSky(DawnSkyColour, "the sky models follow the dawn sky");
    }
}

TEST_F(FadeTest, DawnSwitchesTheNightOffOnTick4560) {
    StartLevel({1, 1, 0});
    while (TickCounter < 4560) {
        FadeToDay();
        TickCounter++;
    }
    EXPECT_EQ(Night, 1);
    FadeToDay();
    EXPECT_EQ(Night, 0);
    EXPECT_EQ(LampsOn, 0u);
}

TEST_F(FadeTest, DawnEasesTwoThirdsOfTheWayToTheDayLightBeforeTheNightEnds) {
    StartLevel({1, 1, 0});
    const VECTOR night = LightDirection;
    const float nightAmbient = AmbientLight;
    EXPECT_NEAR(nightAmbient, LEVEL_AMBIENT * 0.2f, 1e-6);
    RunCalls(FadeToDay, 7, 240);
    EXPECT_FLOAT_EQ(LightDirection.x, night.x) << "no easing before step 8";
    RunCalls(FadeToDay, 7, 570);
    EXPECT_NEAR(LightFadeFraction, 0.66f, 1e-4);
    EXPECT_NEAR(LightDirection.x, night.x + 0.66f * (DayLight.x - night.x), 1e-4);
    EXPECT_NEAR(LightDirection.z, night.z + 0.66f * (DayLight.z - night.z), 1e-4);
    EXPECT_NEAR(AmbientLight, nightAmbient + 0.66f * (DayAmbient - nightAmbient), 1e-4);
    EXPECT_FLOAT_EQ(AxisFaceLight[AXIS_FACE_MINUS_Z], std::fmin(1.0f, -LightDirection.z + AmbientLight));
    const VECTOR ended = LightDirection;
    RunCalls(FadeToDay, 7, 700);
    EXPECT_FLOAT_EQ(LightDirection.x, ended.x) << "the light stays where the night ended";
}

// Every 4th tick counts. The night and the lamps come with step 17 and the level rises by 2 up
// to 254; blue darkens from step 17, green from 20, red from 23 and twice a call from 26; no
// channel goes below 50.
const SCHEDULE_ROW DuskSchedule[] = {
    {1, 0, 0, 0, {255, 255, 255}},    {510, 0, 0, 0, {255, 255, 255}},  {511, 1, 1, 2, {255, 255, 254}},
    {600, 1, 1, 180, {255, 255, 165}}, {601, 1, 1, 182, {255, 254, 164}}, {637, 1, 1, 254, {255, 218, 128}},
    {690, 1, 1, 254, {255, 165, 75}},  {691, 1, 1, 254, {254, 164, 74}},  {780, 1, 1, 254, {165, 75, 50}},
    {781, 1, 1, 254, {163, 74, 50}},   {900, 1, 1, 254, {50, 50, 50}},
};

TEST_F(FadeTest, DuskFollowsItsScheduleTickByTick) {
    StartLevel({0, 0, 1});
    EXPECT_EQ(NightLightLevel, 0);
    for (const SCHEDULE_ROW& row : DuskSchedule) {
        RunCalls(FadeToNight, 3, row.calls);
        ExpectRow(row, DuskSkyColour);
        if (row.calls > 30) ExpectSky(DuskSkyColour, "the sky models follow the dusk sky");
    }
}

TEST_F(FadeTest, DuskSwitchesTheNightOnOnTick2040) {
    StartLevel({0, 0, 1});
    while (TickCounter < 2040) {
        FadeToNight();
        TickCounter++;
    }
    EXPECT_EQ(Night, 0);
    FadeToNight();
    EXPECT_EQ(Night, 1);
    EXPECT_EQ(LampsOn, 1u);
}

TEST_F(FadeTest, DuskReachesTheNightLightAfter500EasedCalls) {
    StartLevel({0, 0, 1});
    EXPECT_FLOAT_EQ(AmbientLight, LEVEL_AMBIENT) << "a dusk level starts by day";
    RunCalls(FadeToNight, 3, 60);
    EXPECT_FLOAT_EQ(AmbientLight, LEVEL_AMBIENT) << "no easing before step 2";
    RunCalls(FadeToNight, 3, 560);
    EXPECT_NEAR(LightDirection.x, NightLight.x, 1e-4);
    EXPECT_NEAR(LightDirection.y, NightLight.y, 1e-4);
    EXPECT_NEAR(AmbientLight, NightAmbient, 1e-4);
    const float reached = AmbientLight;
    RunCalls(FadeToNight, 3, 700);
    EXPECT_FLOAT_EQ(AmbientLight, reached) << "the easing stops once the whole way is done";
}

TEST_F(FadeTest, APausedGameHoldsTheFade) {
    for (auto [fade, kind] : {std::pair{&FadeToDay, LEVEL_KIND{1, 1, 0}}, std::pair{&FadeToNight, LEVEL_KIND{0, 0, 1}}}) {
        StartLevel(kind);
        GamePaused = 1;
        for (int i = 0; i < 64; i++, TickCounter++) fade();
        EXPECT_EQ(DayNightFadeCounter, 0);
        GamePaused = 0;
    }
}

// ---- Level start ----------------------------------------------------------------------------

struct START_CASE {
    const char* name;
    LEVEL_KIND kind;
    int32_t level;
};

const START_CASE StartCases[] = {
    {"day", {0, 0, 0}, 0}, {"dusk", {0, 0, 1}, 0}, {"night", {1, 0, 0}, 128}, {"dawn", {1, 1, 0}, 255}};

// The first level leaves everything a level could carry on in a state of its own: a dawn faded
// down to level 1, a flash of lightning half done, lamp lights queued, the sirens turned.
void LeaveFirstLevelMidway() {
    NightLightLevel = 1;
    LightningFlashOn = 1;
    LightningTimer = 12;
    DayNightFadeCounter = 571;
    LightFadeFraction = 0.66f;
    SirenLightPhase = 80;
    QueuedLightCount = 7;
    CarLightsOn = 0;
    DawnSkyColour = {255, 255, 255};
    DuskSkyColour = {50, 50, 50};
}

TEST_F(FadeTest, ASecondLevelStartsItsOwnLightingWhateverTheFirstLeft) {
    for (const START_CASE& first : StartCases)
        for (const START_CASE& second : StartCases) {
            SCOPED_TRACE(std::string(first.name) + " then " + second.name);
            StartLevel(first.kind);
            EXPECT_EQ(NightLightLevel, first.level);
            LeaveFirstLevelMidway();
            StartLevel(second.kind);
            EXPECT_EQ(NightLightLevel, second.level);
            EXPECT_EQ(LightningFlashOn, 0);
            EXPECT_EQ(LightningTimer, 0);
            EXPECT_EQ(DayNightFadeCounter, 0);
            EXPECT_EQ(LightFadeFraction, 0.0f);
            EXPECT_EQ(SirenLightPhase, 0);
            EXPECT_EQ(QueuedLightCount, 0);
            EXPECT_EQ(CarLightsOn, 1);
            EXPECT_EQ(DawnSkyColour.r, 50);
            EXPECT_EQ(DuskSkyColour.b, 255);
        }
}

TEST_F(FadeTest, ADuskLevelAfterANightLevelRisesFromDarkness) {
    StartLevel({1, 0, 0});
    StartLevel({0, 0, 1});
    RunCalls(FadeToNight, 3, 511);
    EXPECT_EQ(NightLightLevel, 2);
}

}  // namespace
