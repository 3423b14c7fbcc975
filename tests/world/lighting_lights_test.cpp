// The level's light, the axis-face levels, the sky colour and the point lights of a night frame,
// with cars placed in the car records and a real camera and frustum.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "Engine/3dfx/lights.h"
#include "Engine/3dfx/model.h"
#include "Engine/3dfx/screen.h"
#include "frontend/config.h"
#include "frontend/gvars.h"
#include "missions/modes.h"
#include "platform/gamesounds.h"
#include "support/testdir.h"
#include "vehicles/car_models.h"
#include "vehicles/cars.h"
#include "vehicles/controls.h"
#include "world/daynight.h"
#include "vehicles/cops.h"
#include "vehicles/traffic.h"
#include "world/lighting.h"
#include "world/map.h"
#include "world/models.h"

namespace {

// ---- The level light ------------------------------------------------------------------------

class LevelLightTest : public testing::Test {
protected:
    // The tests write these globals freely and the light calculation depends on them, so they are
    // zeroed both before and after each test to keep one case from leaking into the next.
    void SetUp() override {
        Night = Dawn = Dusk = Raining = 0;
        NightBrightness = 0;
    }
    void TearDown() override {
        Night = Dawn = Dusk = Raining = 0;
        NightBrightness = 0;
    }
};

// The direction (0, 3, 4) has length 5, so it must come out normalised as (0, 0.6, 0.8). Both the
// night direction and the night ambient are that day value times the option's factor: with option
// 0, 0.6 x 0.2 = 0.12.
TEST_F(LevelLightTest, TheNightLightIsTheDayLightDimmedByTheBrightnessOption) {
    // Indexed by NightBrightness. The steps are even, about 0.0444 apart, from a fifth of the day
    // light up to a third of it.
    const float factors[] = {0.2f, 0.24444f, 0.28889f, 0.33333f};
    for (uint32_t option = 0; option < 4; option++) {
        NightBrightness = option;
        SetLevelLight(0.0f, 3.0f, 4.0f, 0.6f);
        EXPECT_FLOAT_EQ(DayLight.y, 0.6f);
        EXPECT_FLOAT_EQ(DayLight.z, 0.8f);
        EXPECT_NEAR(NightLight.y, 0.6f * factors[option], 1e-5) << option;
        EXPECT_NEAR(NightAmbient, 0.6f * factors[option], 1e-5) << option;
        EXPECT_FLOAT_EQ(AmbientLight, 0.6f) << "a plain day starts with the day light";
    }
}

// One start of a level: the time and weather flags going in, and the ambient and the y of the
// light direction expected out. The direction is not kept at unit length here, as its length
// carries the strength of the light.
struct START_LIGHT_CASE {
    const char* name;
    int32_t night, dawn, dusk, raining;
    float ambient, y;  // for the level's (0, 1, 0) at 0.5 with the darkest night
};

// The night rows are the day light times 0.2, so ambient 0.5 becomes 0.1. Rain halves the ambient
// of a plain day and scales its direction by 0.45, but changes neither the night nor the dusk row.
// Dawn is set together with Night and starts from the night light, while dusk starts from the full
// day light.
const START_LIGHT_CASE StartLightCases[] = {
    {"day", 0, 0, 0, 0, 0.5f, 1.0f},     {"rainy day", 0, 0, 0, 1, 0.25f, 0.45f},
    {"night", 1, 0, 0, 0, 0.1f, 0.2f},   {"rainy night", 1, 0, 0, 1, 0.1f, 0.2f},
    {"dawn", 1, 1, 0, 0, 0.1f, 0.2f},    {"dusk", 0, 0, 1, 0, 0.5f, 1.0f},
    {"rainy dusk", 0, 0, 1, 1, 0.5f, 1.0f},
};

TEST_F(LevelLightTest, TheLevelStartsWithTheLightOfItsTimeOfDayAndWeather) {
    for (const START_LIGHT_CASE& c : StartLightCases) {
        Night = c.night, Dawn = c.dawn, Dusk = c.dusk, Raining = c.raining;
        // A marker value: a start at dawn or dusk must reset the fade counter to 0, and the other
        // starts must leave this 9 alone.
        DayNightFadeCounter = 9;
        SetLevelLight(0.0f, 1.0f, 0.0f, 0.5f);
        EXPECT_FLOAT_EQ(AmbientLight, c.ambient) << c.name;
        EXPECT_FLOAT_EQ(LightDirection.y, c.y) << c.name;
        // The upward face gets direction plus ambient, capped at 1. A rainy day gives 0.45 + 0.25
        // = 0.7, while a plain day's 1.0 + 0.5 is held at 1.
        EXPECT_FLOAT_EQ(AxisFaceLight[AXIS_FACE_PLUS_Y], std::fmin(1.0f, c.y + c.ambient)) << c.name;
        EXPECT_EQ(DayNightFadeCounter, (c.dawn || c.dusk) ? 0 : 9) << c.name;
    }
}

// A zero vector cannot be normalised, so straight down takes its place. The ambient is clamped, 7
// to 1 and -2 to 0, and a NaN ambient ends at 0. Each kind of mending must also leave its message
// in the log.
TEST_F(LevelLightTest, ALevelLightWithoutDirectionOrWithAnAmbientOutOfRangeIsMended) {
    TestDirectory dir;
    SetLevelLight(0.0f, 0.0f, 0.0f, 7.0f);
    EXPECT_FLOAT_EQ(LightDirection.y, 1.0f);
    EXPECT_FLOAT_EQ(AmbientLight, 1.0f);
    // The y given is already 1, so the y check alone would not show that the NaN was dealt with.
    // The separate check on x does.
    SetLevelLight(NAN, 1.0f, 0.0f, -2.0f);
    EXPECT_FLOAT_EQ(LightDirection.y, 1.0f);
    EXPECT_FALSE(std::isnan(LightDirection.x));
    EXPECT_FLOAT_EQ(AmbientLight, 0.0f);
    SetLevelLight(0.0f, 1.0f, 0.0f, NAN);
    EXPECT_FLOAT_EQ(AmbientLight, 0.0f);
    const std::string log = ReadBytes("debug.log");
    EXPECT_NE(log.find("The level's light has no direction: it shines straight down."), std::string::npos);
    EXPECT_NE(log.find("The level's ambient light is outside 0..1: it is held at the nearer end."), std::string::npos);
}

// A face on the light's side gets ambient plus the size of the component, capped at 1, and the
// opposite face gets the ambient alone: 0.5 with 0.3 gives 0.8 and 0.3, and 0.9 with 0.4 is held
// at 1.0. A zero component leaves both faces at the ambient.
TEST_F(LevelLightTest, EachAxisLightsTheFaceOnTheLightsSideAndLeavesTheOtherAmbient) {
    const struct {
        float component, ambient, plus, minus;
    } cases[] = {
        {0.5f, 0.3f, 0.8f, 0.3f}, {-0.5f, 0.3f, 0.3f, 0.8f}, {0.0f, 0.3f, 0.3f, 0.3f}, {0.9f, 0.4f, 1.0f, 0.4f},
        {-0.9f, 0.4f, 0.4f, 1.0f},
    };
    for (const auto& c : cases) {
        // The y component has the opposite sign to x and z, so the plus y face must match the
        // minus column. An axis mixed up with another would show.
        LightDirection = {c.component, -c.component, c.component, 0};
        AmbientLight = c.ambient;
        // The face levels are derived from LightDirection and AmbientLight, so both must be in
        // place before this call.
        UpdateLightDirection();
        EXPECT_FLOAT_EQ(AxisFaceLight[AXIS_FACE_PLUS_X], c.plus) << c.component;
        EXPECT_FLOAT_EQ(AxisFaceLight[AXIS_FACE_MINUS_X], c.minus) << c.component;
        EXPECT_FLOAT_EQ(AxisFaceLight[AXIS_FACE_PLUS_Y], c.component == 0 ? c.plus : c.minus) << c.component;
        EXPECT_FLOAT_EQ(AxisFaceLight[AXIS_FACE_PLUS_Z], c.plus) << c.component;
    }
}

// ---- The sky colour --------------------------------------------------------------------------

// A model of the given polygon types, every colour float starting at -1.
struct TestModel {
    std::vector<uint8_t> bytes;
    std::vector<int> offsets;
    // The offsets are worked out first so that the bytes are allocated once. The model's polygons
    // pointer points into that same vector, so resizing it, or copying a TestModel, would leave
    // the pointer aimed at the wrong memory.
    explicit TestModel(std::initializer_list<uint8_t> types) {
        int size = 0;
        for (uint8_t t : types) offsets.push_back(size), size += PolygonSizeTable[t];
        bytes.assign(sizeof(MODEL) + size, 0);
        model()->polygonCount = uint16_t(types.size());
        model()->polygons = bytes.data() + sizeof(MODEL);
        int i = 0;
        for (uint8_t t : types) {
            // The type byte must be written before colour() is called, because colour() reads it
            // to find where the polygon's colour floats lie.
            model()->polygons[offsets[i]] = t;
            for (int k = 0; k < 3; k++) colour(i)[k] = -1.0f;
            i++;
        }
    }
    MODEL* model() { return reinterpret_cast<MODEL*>(bytes.data()); }
    float* colour(int i) {
        uint8_t* p = model()->polygons + offsets[i];
        return PolygonFloats(p, LayoutOfType(p[0]).colour);
    }
};

// Table entries 0 to 3 are the sky models, so entry 4 must keep its -1 even though its polygon
// type is one that takes the colour in entry 0. Types 4 and 5 take the colour and type 2 does not.
TEST(SkyColourTest, OnlyTheFlatTexturedFacesOfTheFourSkyModelsTakeTheColour) {
    TestModel sky0({4, 2, 5}), sky3({5}), notSky({4});
    ModelTable[0] = sky0.model();
    ModelTable[1] = nullptr;  // a level may lack one
    ModelTable[3] = sky3.model();
    ModelTable[4] = notSky.model();
    ModelCount = 5;
    SetSkyColour(10, 20, 30);
    EXPECT_EQ(sky0.colour(0)[0], 10.0f);
    EXPECT_EQ(sky0.colour(0)[2], 30.0f);
    EXPECT_EQ(sky0.colour(1)[0], -1.0f) << "a gouraud face keeps its own colours";
    EXPECT_EQ(sky0.colour(2)[1], 20.0f);
    EXPECT_EQ(sky3.colour(0)[2], 30.0f);
    EXPECT_EQ(notSky.colour(0)[0], -1.0f);
    // With a count of 1, entry 3 is still in the table but out of range, so it must keep the 10
    // from the first call and not take the new 1.
    ModelCount = 1;
    SetSkyColour(1, 2, 3);
    EXPECT_EQ(sky3.colour(0)[0], 10.0f) << "models past the level's count are not touched";
    // The table points at models that live on this test's stack, so the entries must be cleared
    // before the test returns.
    for (MODEL*& m : ModelTable) m = nullptr;
    ModelCount = 0;
}

// ---- The point lights of a night frame -------------------------------------------------------

class NightLightsTest : public testing::Test {
protected:
    // Saved when the fixture is built, before SetUp runs, and put back in TearDown.
    GAME_SOUND_READS keptReads = GameSoundReads;

    void SetUp() override {
        // The mask makes any entry beyond one full turn repeat the start of the table, so a cosine
        // can be read as S[h + 1024] without wrapping the index.
        for (int i = 0; i < SINE_TABLE_ENTRIES; i++) SineTable[i] = ComputeSineEntry(i & ANGLE_MASK);
        FocalLength = DEFAULT_FOCAL_LENGTH;
        DrawDistance = 30000.0f;
        CameraZoomEnabled = 0;
        MirrorEnabled = 0;
        for (CAR_STATE& car : Cars) car = {};
        Night = 1;
        ResetEnvironment();
        // Set after ResetEnvironment, so the level is 255 whatever the reset leaves. Even at this
        // level a light loses a little: 255 x 255 >> 8 is 254.
        NightLightLevel = 255;
        LampLights = 1;
        PlayerCarType = 0;
        SirenOn = 0;
        InterviewActive = 0;
        PlaceCamera({0, 0, 0, 0}, 0);
        // The player's car far behind the camera: its headlights light nothing in view.
        Cars[PLAYER_CAR].position[2] = -20000;
        ClearDynamicLights();
    }
    // Lights still queued, the cop record and the traffic slots are global state, so they are
    // emptied here or they would add lights to a later test's count.
    void TearDown() override {
        GameSoundReads = keptReads;
        for (TRAFFIC_SLOT& s : TrafficSlots) s = TRAFFIC_SLOT{};
        ReleaseCopRecord(0);
        for (CAR_STATE& car : Cars) car = {};
        Night = 0;
        LampLights = 0;
        SirenOn = 0;
        InterviewActive = 0;
        QueuedLightCount = 0;
        ClearDynamicLights();
    }

    // The position and angles go in first, since the matrix and then the frustum are set up for
    // them. A test that moves the camera must go through here to keep all of them in step.
    static void PlaceCamera(VECTOR position, int16_t yaw) {
        CameraPosition = position;
        CameraAngles = {0, yaw, 0};
        UpdateCameraMatrix();
        SetupViewFrustum();
    }

    // Collects the lights of one frame without drawing anything. Clearing first means
    // DynamicLightCount holds this frame's lights only.
    static void Frame() {
        ClearDynamicLights();
        AddDynamicLights();
    }

    // The light, in camera space, sits at the world point (camera convention).
    static void ExpectAt(const DYNAMIC_LIGHT& light, float x, float y, float z) {
        const auto& m = CameraMatrix.m;
        // The expected point is taken relative to the camera and then turned by the rows of the
        // camera matrix. The tolerance of 0.05 allows for float rounding.
        const float d[3] = {x - CameraPosition.x, y - CameraPosition.y, z - CameraPosition.z};
        const float c[3] = {m[0][0] * d[0] + m[0][1] * d[1] + m[0][2] * d[2],
                            m[1][0] * d[0] + m[1][1] * d[1] + m[1][2] * d[2],
                            m[2][0] * d[0] + m[2][1] * d[1] + m[2][2] * d[2]};
        EXPECT_NEAR(light.x, c[0], 0.05f);
        EXPECT_NEAR(light.y, c[1], 0.05f);
        EXPECT_NEAR(light.z, c[2], 0.05f);
    }
};

// Each front zone puts out its half of the light once its damage reaches 1000: 999 still gives
// 255, one zone at 1000 or more gives 127, and both give no light at all.
struct HEADLIGHT_CASE {
    int32_t heading, zone0, zone1;
    int32_t brightness;  // -1: no light
    float dx, dz;        // where the light lands from the car
};

// S[h] x 3500 / 4096 across and S[h + 1024] x 3500 / 4096 along, truncated toward zero.
const HEADLIGHT_CASE HeadlightCases[] = {
    {0, 0, 0, 255, 0, 3500},           {1024, 0, 0, 255, 3500, 0},     {2048, 0, 0, 255, 0, -3500},
    {512, 999, 0, 255, 2474, 2474},    {3584, 0, 999, 255, -2474, 2474}, {4096 + 512, 0, 0, 255, 2474, 2474},
    {0, 1000, 0, 127, 0, 3500},        {0, 0, 5000, 127, 0, 3500},     {0, 1000, 1000, -1, 0, 0},
};

TEST_F(NightLightsTest, ThePlayersHeadlightsLightAheadOfTheCarByTheFrontDamage) {
    for (const HEADLIGHT_CASE& c : HeadlightCases) {
        SCOPED_TRACE(testing::Message() << "heading " << c.heading << ", zones " << c.zone0 << ", " << c.zone1);
        CAR_STATE& car = Cars[PLAYER_CAR];
        // Car records have y with the opposite sign to the camera convention, so a car at -300
        // must give a light at 300.
        car.position[0] = 1000, car.position[1] = -300, car.position[2] = 10000;
        car.heading = c.heading;
        car.damageZones[0] = c.zone0, car.damageZones[1] = c.zone1;
        car.damageZones[2] = 0;  // the rear zones do not count
        Frame();
        if (c.brightness < 0) {
            EXPECT_EQ(DynamicLightCount, 0);
            continue;
        }
        ASSERT_EQ(DynamicLightCount, 1);
        const DYNAMIC_LIGHT& light = DynamicLights[0];
        ExpectAt(light, 1000 + c.dx, 300, 10000 + c.dz);
        EXPECT_EQ(light.radius, 3000);
        // The brightness is scaled by the night light level of 255 and shifted down by 8, so 255
        // becomes 254 and 127 becomes 126.
        EXPECT_EQ(light.r, float((c.brightness * 255) >> 8));
        EXPECT_EQ(light.b, light.r);
    }
}

// At half level the light is 255 x 128 >> 8 = 127. With the car lights switched off no light is
// added, rather than one of zero brightness.
TEST_F(NightLightsTest, HeadlightsFollowTheCarLightsSwitchAndTheNightLightLevel) {
    Cars[PLAYER_CAR].position[2] = 10000;
    NightLightLevel = 128;
    Frame();
    ASSERT_EQ(DynamicLightCount, 1);
    EXPECT_EQ(DynamicLights[0].r, float((255 * 128) >> 8));
    CarLightsOn = 0;
    Frame();
    EXPECT_EQ(DynamicLightCount, 0);
}

// A cop chasing in traffic slot `slot`, with cop record 0 and its roof lights at the rate.
void PlaceCopInSlot(int slot, float lightRate) {
    // All slots are emptied first, so a test can call this in a loop and have just one cop. Slot n
    // drives car n + 1, as car 0 is not a traffic car, and copSlot is 1 for cop record 0 because 0
    // means no cop slot.
    for (TRAFFIC_SLOT& s : TrafficSlots) s = TRAFFIC_SLOT{};
    TrafficSlots[slot].control = CONTROL_COP;
    TrafficSlots[slot].copSlot = 1;
    TrafficSlots[slot].carClass = CLASS_COP;
    CAR_STATE& car = Cars[slot + 1];
    BindCopRecord(0, &car, lightRate);
    car.position[0] = -2000, car.position[1] = -100, car.position[2] = 12000;
    // The middle element of the 3 x 3 rotation, where 4096 stands for 1: the car is fully upright.
    car.rotation[4] = 4096;
}

TEST_F(NightLightsTest, SirensTurnRedForFourTicksThenBlueForFour) {
    PlayerCarType = 10;
    SirenOn = 1;
    CAR_STATE& car = Cars[PLAYER_CAR];
    car.position[0] = 500, car.position[1] = -200, car.position[2] = 8000;
    car.rotation[4] = 4096;
    car.damageZones[0] = car.damageZones[1] = 2000;  // no headlights
    // The phase moves 16 a tick and wraps at 128, red below 64 and blue from there on. The
    // brightness is phase x 4 x 255 >> 8: phase 16 gives 63, and phase 112 gives 446, so blue is
    // not capped at 255. At phase 0 the light is black but still takes its place in the list.
    const struct {
        int32_t phase, radius;
        float r, b;
    } phases[] = {{16, 2000, 63, 0}, {32, 2000, 127, 0}, {48, 2000, 191, 0}, {64, 1500, 0, 255},
                  {80, 1500, 0, 318}, {96, 1500, 0, 382}, {112, 1500, 0, 446}, {0, 2000, 0, 0}};
    for (const auto& p : phases) {
        UpdateNightLights();
        ASSERT_EQ(SirenLightPhase, p.phase);
        Frame();
        Frame();  // frames between ticks leave the phase where the tick put it
        ASSERT_EQ(DynamicLightCount, 1) << p.phase;
        ExpectAt(DynamicLights[0], 500, 200, 8000);
        EXPECT_EQ(DynamicLights[0].radius, p.radius) << p.phase;
        EXPECT_EQ(DynamicLights[0].r, p.r) << p.phase;
        EXPECT_EQ(DynamicLights[0].b, p.b) << p.phase;
    }
}

TEST_F(NightLightsTest, ASirenLightsOnlyUprightOnAPoliceCarWithinTheDrawDistance) {
    CAR_STATE& car = Cars[PLAYER_CAR];
    car.damageZones[0] = car.damageZones[1] = 2000;
    car.position[2] = 8000;
    // Each row after the first changes one condition from the lit case. The upright test is
    // strict, with 100 dark and 101 lit, and 31000 lies past the draw distance of 30000 set in
    // SetUp.
    const struct {
        const char* what;
        int32_t type, siren, m11, z;
        int lights;
    } cases[] = {{"police car, siren on", 10, 1, 4096, 8000, 1},
                 {"siren off", 10, 0, 4096, 8000, 0},
                 {"not a police car", 3, 1, 4096, 8000, 0},
                 {"on its side", 10, 1, 100, 8000, 0},
                 {"just upright", 10, 1, 101, 8000, 1},
                 {"beyond the draw distance", 10, 1, 4096, 31000, 0}};
    for (const auto& c : cases) {
        PlayerCarType = c.type, SirenOn = uint8_t(c.siren);
        car.rotation[4] = int16_t(c.m11), car.position[2] = c.z;
        Frame();
        EXPECT_EQ(DynamicLightCount, c.lights) << c.what;
    }
}

TEST_F(NightLightsTest, CopSirensInterviewLampsAndQueuedLightsNeedTheLampLightsOption) {
    PlayerCarType = 10;
    SirenOn = 1;
    Cars[PLAYER_CAR].rotation[4] = 4096;
    Cars[PLAYER_CAR].position[2] = 5000;
    Cars[PLAYER_CAR].damageZones[0] = Cars[PLAYER_CAR].damageZones[1] = 2000;
    PlaceCopInSlot(6, 0.5f);
    // A queued light is already in the camera convention, so its y of -50 is expected back
    // unchanged, while the cop car's -100 comes out as 100.
    const float lamp[3] = {300, -50, 9000};
    QueueDynamicLight(lamp, 800, 200, 100, 50);
    LampLights = 0;
    Frame();
    ASSERT_EQ(DynamicLightCount, 1) << "only the player's own siren";
    EXPECT_EQ(QueuedLightCount, 1) << "the queue waits for a frame that takes it";
    LampLights = 1;
    Frame();
    // The order is fixed: the player's siren, then the cop's, then the queued light. Taking the
    // queued light also empties the queue, so it shines for one frame only.
    ASSERT_EQ(DynamicLightCount, 3);
    ExpectAt(DynamicLights[1], -2000, 100, 12000);
    ExpectAt(DynamicLights[2], 300, -50, 9000);
    EXPECT_EQ(DynamicLights[2].radius, 800);
    EXPECT_EQ(DynamicLights[2].g, float((100 * 255) >> 8));
    EXPECT_EQ(QueuedLightCount, 0);
}

TEST_F(NightLightsTest, ACopSirenNeedsItsRoofLightsTurningAndTheCarUpright) {
    // Both limits are inclusive: a rate of 0.01 and an upright value of 100 still light. The
    // player's own siren needs 101, so the two limits differ by one.
    const struct {
        float rate;
        int16_t m11;
        int lights;
    } cases[] = {{0.5f, 4096, 1}, {0.01f, 100, 1}, {0.009f, 4096, 0}, {0.5f, 99, 0}};
    for (const auto& c : cases) {
        PlaceCopInSlot(63, c.rate);
        Cars[64].rotation[4] = c.m11;
        Frame();
        EXPECT_EQ(DynamicLightCount, c.lights) << c.rate << ", " << c.m11;
    }
}

// The siren lights follow the traffic slot: a cop number, the police class and cop control.
TEST_F(NightLightsTest, ACopSirenLightsOnlyOnAPoliceCarUnderCopControl) {
    // Each row after the first breaks just one of the three conditions.
    const struct {
        const char* what;
        uint8_t copSlot, carClass, control;
        int lights;
    } cases[] = {
        {"chasing cop", 1, CLASS_COP, CONTROL_COP, 1},
        {"patrolling cop", 1, CLASS_COP, CONTROL_DRIVING, 0},
        {"the bad guy in a cop slot", 1, CLASS_BAD_GUY, CONTROL_COP, 0},
        {"a police-class car without a cop slot", 0, CLASS_COP, CONTROL_COP, 0},
    };
    for (const auto& c : cases) {
        // Placing the cop again restores all three fields before the row's values are written over
        // them.
        PlaceCopInSlot(20, 0.5f);
        TrafficSlots[20].copSlot = c.copSlot, TrafficSlots[20].carClass = c.carClass, TrafficSlots[20].control = c.control;
        Frame();
        EXPECT_EQ(DynamicLightCount, c.lights) << c.what;
    }
}

TEST_F(NightLightsTest, TheInterviewLevelsLampsComeInTableOrderAndTheFirstFlickersByTheTick) {
    InterviewActive = 1;
    // The camera is about to turn towards the player's car at z = -20000, whose headlights could
    // add a light to the count.
    CarLightsOn = 0;
    // Midway between the two rows of lamps in x and turned half round to look along -z, so that
    // all six lamps are in view and within the draw distance.
    PlaceCamera({-10752, -700, 0, 0}, 2048);
    const float lamps[6][2] = {{-15360, -8192}, {-15360, -15360}, {-15360, -21504},
                               {-6144, -8192},  {-6144, -15360},  {-6144, -21504}};
    int lit = 0, dark = 0;
    // A fixed seed makes the flicker repeat from run to run, and 40 ticks are enough for both
    // outcomes to turn up.
    std::srand(99);
    for (int tick = 0; tick < 40; tick++) {
        UpdateNightLights();
        const int32_t flicker = InterviewFlickerRadius;
        Frame();
        // A flicker radius of 0 leaves the first lamp out of the list, so the other five each move
        // down one place. Otherwise the radius lies in 3000 to 3511.
        const int first = flicker ? 0 : 1;
        ASSERT_EQ(DynamicLightCount, 6 - first);
        for (int i = first; i < 6; i++) {
            ExpectAt(DynamicLights[i - first], lamps[i][0], -700, lamps[i][1]);
            EXPECT_EQ(DynamicLights[i - first].radius, i == 0 ? flicker : 3000);
            EXPECT_EQ(DynamicLights[i - first].g, float((220 * 255) >> 8));
        }
        if (flicker) {
            EXPECT_GE(flicker, 3000);
            EXPECT_LT(flicker, 3512);
            lit++;
        } else {
            dark++;
        }
    }
    EXPECT_GT(lit, 0);
    EXPECT_GT(dark, 0);
}

// The flicker is chosen by the tick in UpdateNightLights. If drawing a frame called rand(), the
// game's random sequence would depend on the frame rate. Reseeding and drawing ten frames must
// therefore leave the next number the same as the first one after the seed.
TEST_F(NightLightsTest, DrawnFramesTakeNoRandomNumbersFromTheGame) {
    InterviewActive = 1;
    Lightning = 1;
    std::srand(7);
    const int expected = std::rand();
    std::srand(7);
    for (int i = 0; i < 10; i++) Frame();
    EXPECT_EQ(std::rand(), expected);
    Lightning = 0;
}

}  // namespace
