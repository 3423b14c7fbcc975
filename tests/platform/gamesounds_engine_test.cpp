// The engine model, the police cars' voices and the traffic horn, read from the cars' records
// and the voices they set, with the sound layer open on the data kit's "master.dss".
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "datakit/sounds.h"
#include "eax/directsound.h"
#include "frontend/config.h"
#include "frontend/gvars.h"
#include "missions/MScript.h"
#include "missions/modes.h"
#include "platform/gamesounds.h"
#include "platform/maths.h"
#include "platform/sound.h"
#include "support/testdir.h"
#include "vehicles/cars.h"
#include "vehicles/cops.h"
#include "vehicles/traffic.h"

namespace {

float LightRates[64];
int PoliceCars[64];
int HitMarks[64];

const GAME_SOUND_READS TestReads = {
    .IsPoliceCar = [](int slot) { return PoliceCars[slot]; },
    .GetTrafficCell = DefaultGameSoundReads.GetTrafficCell,
    .GetCopLightRate = [](int slot) { return LightRates[slot]; },
    .IsTrafficCarHit = [](int slot) { return HitMarks[slot]; },
    .IsSheltered = DefaultGameSoundReads.IsSheltered,
};

class GameSoundsEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        SoundEffectsEnabled = 1;
        EffectsVolume = 1.0f;
        CameraPosition = VECTOR{};
        for (CAR_STATE& car : Cars) car = CAR_STATE{};
        for (TRAFFIC_SLOT& slot : TrafficSlots) slot = TRAFFIC_SLOT{};
        for (int i = 0; i < 64; i++) LightRates[i] = 0.0f, PoliceCars[i] = HitMarks[i] = 0;
        GameSoundReads = TestReads;
        TickCounter = 0;
        Raining = TrainingGame = InterviewActive = ChasePlayback = 0;
        PlayerCarType = 0;
        ASSERT_EQ(WriteSoundFiles("."), 1);
        SoundDeviceCount = 0;
        EnumerateSoundDevices();
        ASSERT_EQ(InitSound(0, 2, 0), 1);
        LoadSampleList("master.dss", 0);
        InitGameSounds();
    }

    void TearDown() override {
        ShutdownSound();
        ReleaseAllVoices();
        GameSoundReads = DefaultGameSoundReads;
        for (TRAFFIC_SLOT& slot : TrafficSlots) slot = TRAFFIC_SLOT{};
    }

    static void Ticks(int count) {
        for (int i = 0; i < count; i++) {
            UpdateGameSounds();
            UpdateSound();
            TickCounter++;
        }
    }

    static void PlaceCar(int car, int32_t x, int32_t y, int32_t z) {
        Cars[car].position[0] = x;
        Cars[car].position[1] = y;
        Cars[car].position[2] = z;
    }

    TestDirectory directory;
};

// The gear a speed settles in and the revolutions it aims at.
TEST_F(GameSoundsEngineTest, TheGearAndTargetFollowTheSpeedAndThrottle) {
    const struct {
        int32_t speed, driveForce;
        uint8_t gear, expectedGear;
        int32_t rpm;
    } cases[] = {
        {200 * 2048, 1, 0, 0, 200 * 96},   // 200 is not above 245
        {250 * 2048, 1, 0, 1, 250 * 60},   // up into gear 1
        {600 * 2048, 1, 0, 3, 600 * 32},   // and on up to the top
        {180 * 2048, 1, 2, 0, 180 * 96},   // under throttle gear 2 drops below 350, gear 1 below 200
        {180 * 2048, 0, 2, 2, 180 * 38},   // coasting it stays: only below 130
        {-100 * 2048, 1, 3, 0, 100 * 96},  // reversing is gear 0
        {2000000000, 1, 9, 3, 0xffff},     // a stored gear out of range, and revolutions that fit
    };
    for (const auto& c : cases) {
        CAR_STATE& car = Cars[PLAYER_CAR];
        car.forwardSpeed = c.speed;
        car.driveForce = c.driveForce;
        car.engineState = c.gear;
        EXPECT_EQ(GetEngineTargetRpm(PLAYER_CAR), c.rpm) << c.speed;
        EXPECT_EQ(car.engineState, c.expectedGear) << c.speed;
    }
}

// The revolutions fall by 720 a tick (a gear change, cutting the throttle) and rise by 800.
TEST_F(GameSoundsEngineTest, TheRevolutionsSlewTowardTheTarget) {
    CAR_STATE& car = Cars[PLAYER_CAR];
    car.forwardSpeed = 100 * 2048;
    car.driveForce = 1;
    car.engineRevs = 5000;
    UpdateEngine(PLAYER_CAR);
    EXPECT_EQ(car.engineRevs, 5800);
    EXPECT_EQ(car.gearChange, 0);
    car.engineRevs = 12000;
    car.engineLevel = 5000;
    car.speed = 40;
    UpdateEngine(PLAYER_CAR);
    EXPECT_EQ(car.engineRevs, 12000 - 720);
    EXPECT_EQ(car.gearChange, 1);
    EXPECT_EQ(car.engineLevel, 3000) << "no throttle while changing gear, so it falls to 2000 at most";
    car.engineRevs = 9600 + 700;
    UpdateEngine(PLAYER_CAR);
    EXPECT_EQ(car.engineRevs, 9600);
    EXPECT_EQ(car.gearChange, 0);
}

TEST_F(GameSoundsEngineTest, TheIdleLevelRisesStandingAndFallsUnderWay) {
    CAR_STATE& car = Cars[PLAYER_CAR];
    Ticks(3);
    EXPECT_EQ(car.engineLevel, 300);
    EXPECT_EQ(GetVoiceVolume(VOICE_ENGINE_IDLE), 300 - 10000);
    car.engineLevel = 9950;
    Ticks(1);
    EXPECT_EQ(car.engineLevel, 10000);
    car.speed = 40;  // rolling without throttle
    Ticks(10);
    EXPECT_EQ(car.engineLevel, 2000);
    car.driveForce = 1;
    Ticks(1);
    EXPECT_EQ(car.engineLevel, 0);
}

TEST_F(GameSoundsEngineTest, ABurnoutRevsToTwentyThousandAndTheVoiceFollows) {
    CAR_STATE& car = Cars[PLAYER_CAR];
    car.burnout = 1;
    car.driveForce = 1;
    car.engineState = 2;
    Ticks(1);
    EXPECT_EQ(car.engineRevs, 8800) << "raised to 8000 first, then 800";
    EXPECT_EQ(car.engineState, 0);
    Ticks(20);
    EXPECT_EQ(car.engineRevs, 20000);
    car.engineLevel = 0;
    SetEngineSound(PLAYER_CAR, VOICE_ENGINE, VOICE_ENGINE_IDLE);
    EXPECT_EQ(GetVoiceFrequency(VOICE_ENGINE), 32299);
}

TEST_F(GameSoundsEngineTest, TheEngineVoicesStandWhereTheCarIs) {
    PlaceCar(PLAYER_CAR, 100, -250, 300);
    Ticks(1);
    for (int voice : {VOICE_ENGINE, VOICE_ENGINE_IDLE, VOICE_HORN}) {
        EXPECT_FLOAT_EQ(Voices[voice].position[0], 100.0f) << voice;
        EXPECT_FLOAT_EQ(Voices[voice].position[1], 250.0f) << voice << ": height is up";
        EXPECT_FLOAT_EQ(Voices[voice].position[2], 300.0f) << voice;
    }
}

// The siren car has a siren where the others have a horn; both start silent for the controls.
TEST_F(GameSoundsEngineTest, TheVoicePlanFollowsTheCarTheModeAndTheWeather) {
    const struct {
        int32_t carType, training, raining;
        int horn, siren, rain;
    } cases[] = {
        {0, 0, 0, SAMPLE_HORN, SAMPLE_SIREN, -1},
        {SIREN_CAR_TYPE, 0, 1, SAMPLE_SIREN, SAMPLE_SIREN, SAMPLE_RAIN},
        {0, 1, 0, SAMPLE_HORN, -1, -1},
    };
    for (const auto& c : cases) {
        PlayerCarType = c.carType;
        TrainingGame = c.training;
        Raining = c.raining;
        InitGameSounds();
        EXPECT_EQ(Voices[VOICE_HORN].sample, c.horn) << c.carType;
        EXPECT_EQ(GetVoiceVolume(VOICE_HORN), VOLUME_SILENT);
        EXPECT_EQ(IsVoiceActive(VOICE_COP_SIREN) ? Voices[VOICE_COP_SIREN].sample : -1, c.siren) << c.training;
        EXPECT_EQ(IsVoiceActive(VOICE_RAIN) ? Voices[VOICE_RAIN].sample : -1, c.rain) << c.raining;
        EXPECT_EQ(GetVoiceVolume(VOICE_ENGINE), 0);
        for (int voice : {0, 1, 2, 3, 4, 5, 6, 15}) EXPECT_EQ(Voices[voice].reserved, 1) << voice;
        EXPECT_EQ(Voices[10].reserved, 0);
    }
    TrainingGame = Raining = PlayerCarType = 0;
}

// Cells are 1500 units; the distance is along x plus along z, and two police cars get the
// nearest and second-nearest voices.
TEST_F(GameSoundsEngineTest, TheNearestPoliceCarsAreChosenByRoadCells) {
    CameraPosition = VECTOR{1600, 0, 1600, 0};  // cell (1, 1)
    const struct {
        int slot;
        int32_t x, z;
    } cops[] = {{4, 1500 * 5, 1500}, {9, 1500, 1500 * 3}, {20, 1500 * 9, 1500 * 9}, {30, 0, 0}};
    // The slots' own road cells are what is measured.
    for (const auto& cop : cops) {
        PoliceCars[cop.slot] = 1;
        TrafficSlots[cop.slot].cellX = cop.x / 1500;
        TrafficSlots[cop.slot].cellZ = cop.z / 1500;
    }
    TrafficSlots[11].cellX = TrafficSlots[11].cellZ = 1;  // on the camera's cell, but no police car
    FindNearestCops();
    EXPECT_EQ(NearestCops[0], 10);  // 2 cells, found first
    EXPECT_EQ(NearestCops[1], 31);  // 2 cells too, not nearer
    PoliceCars[30] = 0;
    FindNearestCops();
    EXPECT_EQ(NearestCops[0], 10);
    EXPECT_EQ(NearestCops[1], 5);
}

// The reads the game uses: a police car is a slot under cop control that is not the bad guy; the
// lights' rate is its cop record's; the hit mark is the slot's.
TEST_F(GameSoundsEngineTest, TheDefaultReadsTakeTheTrafficSlotsAndCopRecords) {
    const GAME_SOUND_READS& reads = DefaultGameSoundReads;
    TrafficSlots[3].control = CONTROL_COP;
    TrafficSlots[3].carClass = CLASS_COP;
    TrafficSlots[3].copSlot = 2;
    BindCopRecord(1, &Cars[4], 0.75f);
    TrafficSlots[5].control = CONTROL_COP;
    TrafficSlots[5].carClass = CLASS_BAD_GUY;
    TrafficSlots[6].control = CONTROL_DRIVING;
    TrafficSlots[6].carClass = CLASS_COP;
    TrafficSlots[6].hit = 1;
    EXPECT_EQ(reads.IsPoliceCar(3), 1);
    EXPECT_EQ(reads.IsPoliceCar(5), 0) << "the bad guy";
    EXPECT_EQ(reads.IsPoliceCar(6), 0) << "not under cop control";
    EXPECT_EQ(reads.IsPoliceCar(64), 0) << "past the slots";
    EXPECT_FLOAT_EQ(reads.GetCopLightRate(3), 0.75f);
    EXPECT_FLOAT_EQ(reads.GetCopLightRate(6), 0.0f) << "no cop record";
    EXPECT_EQ(reads.IsTrafficCarHit(6), 1);
    EXPECT_EQ(reads.IsTrafficCarHit(3), 0);
    ReleaseCopRecord(1);
}

// A police car whose lights turn gets a siren at their rate; one whose lights are off keeps its
// engine but no siren; with none, both engines are silent.
TEST_F(GameSoundsEngineTest, SirensSoundOnlyWhileTheRoofLightsTurn) {
    PoliceCars[0] = PoliceCars[1] = 1;
    PlaceCar(1, 0, 0, 2000);
    PlaceCar(2, 0, 0, 4000);
    LightRates[0] = 1.5f;
    Ticks(1);
    EXPECT_EQ(NearestCops[0], 1);
    EXPECT_EQ(NearestCops[1], 2);
    EXPECT_EQ(GetVoiceVolume(VOICE_COP_SIREN), -100);
    EXPECT_EQ(GetVoiceFrequency(VOICE_COP_SIREN), 16537);
    EXPECT_EQ(GetVoiceVolume(VOICE_COP_SIREN + 1), VOLUME_SILENT);
    EXPECT_EQ(GetVoiceVolume(VOICE_COP_ENGINE), 0);
    EXPECT_EQ(GetVoiceVolume(VOICE_COP_ENGINE + 1), 0);
    EXPECT_FLOAT_EQ(Voices[VOICE_COP_ENGINE + 1].position[2], 4000.0f);
    PlaceCar(1, 0, 0, 2500);
    Ticks(1);
    EXPECT_FLOAT_EQ(Voices[VOICE_COP_SIREN].position[2], 2500.0f) << "the siren follows its car";

    PoliceCars[0] = PoliceCars[1] = 0;
    TickCounter = 64;
    Ticks(1);
    EXPECT_EQ(NearestCops[0], -1);
    EXPECT_EQ(GetVoiceVolume(VOICE_COP_SIREN), VOLUME_SILENT);
    EXPECT_EQ(GetVoiceVolume(VOICE_COP_ENGINE), VOLUME_SILENT);
    EXPECT_EQ(GetVoiceVolume(VOICE_COP_ENGINE + 1), VOLUME_SILENT);
}

// Heard at the car's own height from the first tick, at a pitch chosen by the tick, until the
// car loses its hit mark.
TEST_F(GameSoundsEngineTest, AHitTrafficCarHonksUntilItsMarkIsGone) {
    PlaceCar(8, -3000, -400, 1200);
    TickCounter = 6;
    StartCarHorn(8);
    HitMarks[7] = 1;
    EXPECT_EQ(HornCar, 8);
    EXPECT_FLOAT_EQ(Voices[VOICE_TRAFFIC_HORN].position[1], 400.0f);
    Ticks(1);
    EXPECT_EQ(GetVoiceFrequency(VOICE_TRAFFIC_HORN), HornFrequencies[2]);
    StartCarHorn(8);
    EXPECT_EQ(GetVoiceFrequency(VOICE_TRAFFIC_HORN), HornFrequencies[2]) << "already honking";
    PlaceCar(8, -2000, -400, 1200);
    Ticks(1);
    EXPECT_FLOAT_EQ(Voices[VOICE_TRAFFIC_HORN].position[0], -2000.0f);
    HitMarks[7] = 0;
    Ticks(1);
    EXPECT_EQ(IsVoiceActive(VOICE_TRAFFIC_HORN), 0);
    EXPECT_EQ(HornCar, -1);
    StartCarHorn(0);
    StartCarHorn(65);
    EXPECT_EQ(HornCar, -1) << "the player and the lead car are no traffic";
}

// The street's reverb, and the sewer pipe's under cover, chosen when the camera goes in or out.
TEST_F(GameSoundsEngineTest, TheReverbChangesWhenTheCameraGoesUnderCover) {
    static std::vector<int> presets;
    static int sheltered;
    presets.clear();
    sheltered = 0;
    GameSoundReads.IsSheltered = [](float, float, float) { return sheltered; };
    const auto kept = SoundBackendTable.SndSetReverb;
    SoundBackendTable.SndSetReverb = [](int preset) { presets.push_back(preset); };
    const int cover[] = {0, 1, 1, 0, 0, 1};
    for (int c : cover) {
        sheltered = c;
        Ticks(1);
    }
    SoundBackendTable.SndSetReverb = kept;
    EXPECT_EQ(presets, (std::vector<int>{REVERB_SHELTER, REVERB_CITY, REVERB_SHELTER}));
}

TEST_F(GameSoundsEngineTest, ThunderDueAtTheEndOfAGameIsNotHeardInTheNext) {
    ScheduleThunder(30);
    EXPECT_EQ(ThunderCountdown, 45);
    EndGameSounds();
    EXPECT_EQ(ThunderCountdown, -1);
}

// The horn reads the hit mark of the car's traffic slot.
TEST(GameSoundReadsTest, TheHitMarkIsTheTrafficSlots) {
    const TRAFFIC_SLOT kept = TrafficSlots[6];
    TrafficSlots[6].hit = 1;
    EXPECT_EQ(DefaultGameSoundReads.IsTrafficCarHit(6), 1);
    TrafficSlots[6].hit = 0;
    EXPECT_EQ(DefaultGameSoundReads.IsTrafficCarHit(6), 0);
    EXPECT_EQ(DefaultGameSoundReads.IsTrafficCarHit(-1), 0);
    EXPECT_EQ(DefaultGameSoundReads.IsTrafficCarHit(64), 0);
    TrafficSlots[6] = kept;
}

}  // namespace
