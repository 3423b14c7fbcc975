// One game from its start to its end: the loading order, the loading bar, the player car carried
// over and stored, the fixed random seeds, the failed start, and a game run for some hundred
// frames on a driven clock.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "Engine/3dfx/screen.h"
#include "frontend/credits.h"
#include "frontend/rungame.h"
#include "interface/recording.h"
#include "interface/DirectorStorage.h"
#include "platform/file.h"
#include "platform/game_fixture.h"
#include "platform/gamestart.h"
#include "platform/general.h"
#include "platform/text.h"
#include "vehicles/roadusers.h"
#include "world/map.h"
#include "world/weather.h"

namespace {

// Counts the calls of LoadTestLevel since SetUp. A count of zero shows that a start gave up before
// it reached the level; FailLevelLoad does not count its calls.
int LevelLoads;
// Stands in for the level loader and reports success by returning 1, so StartGame runs through its
// whole order without a level file.
int LoadTestLevel() {
    LevelLoads++;
    return 1;
}
// Returning 0 is how a loader reports failure. StartGame must then stop and return 0 itself.
int FailLevelLoad() { return 0; }

// Runs StartGame and EndGame on the GameTest fixture with the level loader swapped for a stub. The
// tests compare the step names gathered in RecordedSteps, and use StepAction to look at or change
// the globals when a named step comes up in the middle of a start.
class StartTest : public GameTest {
protected:
    // The base fixture is set up first, and the values below are laid over it. They describe a
    // plain game: mission 0 in city 0, with no demo, credits or chase.
    void SetUp() override {
        GameTest::SetUp();
        LevelLoader = LoadTestLevel;
        LevelLoads = 0;
        GameMode = 0;
        MissionNumber = 0;
        CurrentCity = 0;
        DemoReplay = 0;
        CreditsActive = 0;
        ChasePlayback = 0;
        ClearColourBuffer = 1;
        LanguageIndex = 1;
        ClockNow = TickBaseTime + 5000;  // the time the loading took
        ClockStep = 1;
    }
    // These are globals that outlive the test, so the real LoadLevel and the cleared conditions
    // are put back here before the base fixture is torn down. A test that changes a global not
    // listed here, such as ChaseRecording, has to restore it itself.
    void TearDown() override {
        LevelLoader = LoadLevel;
        LevelLoading = 0;
        GameMode = 0;
        CreditsActive = 0;
        ChasePlayback = 0;
        Raining = Snowing = Night = CratesOn = 0;
        CdMusicEnabled = 0;
        GameTest::TearDown();
    }
};

// What the loading order calls before the level file and after it, for a plain game in Miami.
const STEPS PlainStartBeforeLevel = {
    "RemoveWaypointFile()", "FreeAllSamples()", "ResetDirector()", "SetDirectorMode(0, 0, 0)", "ResetGameState()",
    "ReadConfig()", "InitModeStats()", "ResetReplays()", "LoadMission(MissionNumber)",
    "LoadSampleList(\"master.dss\", 0)", "LoadSampleList(\"cops.dss\", 0x8000)", "SetReverbPreset(1)",
    "FreePagePalettes()", "LoadPagePalettes(city->pagePalettes)", "ShowBitmap(picture, 0)", "InitCameras()",
    "ResetEnvironment()", "LoadCosmeticsAndDenting()", "CopyPlayerCarCosmetics()", "InitEvents()",
    "ResetViewDefaults()", "std::srand(STANDARD_SEED)", "SeedRandom(GAME_SEED_FIRST, GAME_SEED_SECOND)",
    "FreeLampGrid()", "SetViewWindow(0, 0, 0)",
    "BeginLoadProgress(expectedBytes, int32_t(left), int32_t(top), barWidth, barHeight)", "LoadSineTable()",
    "LoadFrustumTable()", "AllocRegionData()", "AllocRoadTiles()", "LevelLoader()",
};

// These steps follow only when the loader reports success. The list is kept apart from the one
// before it so that the failed start can be compared with the first part alone, which ends in
// LevelLoader().
const STEPS PlainStartAfterLevel = {
    "LoadDirectorIcons()", "SetDebugColour(240, 240, 160)", "BuildRotationTable(1)", "BuildSpawnRing()",
    "InitSkids()", "InitEffects()", "InitCarShadow()", "BuildChaseFileNames(CurrentCity, LoadedCity)",
    "PlaceStartCars()", "InitCops()", "InitCarModels()", "InitHubcaps()", "ResetTrafficLights()",
    "EventsInitStub()", "InitMotionCapture()", "InitWorldObjects()", "InitSmashScoring()", "InitPedestrians()",
    "StartMissionFlyBy()", "InitMapRegions()", "InitTraffic()", "InitCars()", "InitCheckpointLogos()",
    "SetupSky()", "SetDebugTextColour(255, 255, 0)", "EndLoadProgress()", "InitMirror(START_MIRROR_DISTANCE)",
    "BuildDrawSpans()", "UpdateMission()", "CompileEventScript()", "InitHelicopter()", "SetupFog()",
    "StartRecording()", "PlayCDTrack(CurrentCity + CD_TRACK_OF_CITY)", "RestoreSound()", "InitGameSounds()",
    "WaitFrameTicks(0)", "ProcessWindowMessages()", "SetBilinearFiltering()",
};

// The first list is taken by value and extended as a copy, so the shared constant stays unchanged
// for the other tests.
STEPS Joined(STEPS first, const STEPS& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// The default settings, which a test directory without "config.dat" gets, play CD music.
TEST_F(StartTest, APlainGameLoadsInItsFixedOrder) {
    // Taken before StartGame, because the tick base is expected to end up exactly here. The 5000
    // units since the old base are 250 whole ticks of 20, with no remainder.
    const DWORD loaded = ClockNow;
    ASSERT_EQ(StartGame(), 1);
    EXPECT_EQ(RecordedSteps, Joined(PlainStartBeforeLevel, PlainStartAfterLevel));
    EXPECT_EQ(LevelLoading, 0);
    EXPECT_EQ(ClearColourBuffer, 1);
    EXPECT_EQ(PendingViewUpdates, 2);
    EXPECT_EQ(ReplayMode, 1) << "a new game is recorded";
    EXPECT_EQ(TickCounter, 0u);
    // The loading time is worth 250 ticks, but only 10 are counted while the base still moves the
    // full distance. A long load therefore does not leave the new game with 250 ticks to catch up.
    EXPECT_EQ(TotalTicks, 10) << "the final wait brings the tick clock up to date";
    EXPECT_EQ(TickBaseTime, loaded);
}

// The flags have to be checked from inside the start, since LevelLoading is back at 0 and
// ClearColourBuffer at 1 once StartGame returns. The checks run only if the step comes up; the
// test of the plain order makes sure that it does.
TEST_F(StartTest, WhileLoadingTheColourBufferIsNotClearedAndTheViewIsTheScreen) {
    StepAction = [](const std::string& step) {
        if (step == "LevelLoader()") {
            EXPECT_EQ(LevelLoading, 1);
            EXPECT_EQ(ClearColourBuffer, 0);
            EXPECT_EQ(LoadProgressActive, 1);
        }
    };
    ASSERT_EQ(StartGame(), 1);
}

// The mission script's set-up instructions and its compile are where a game's conditions come
// from; the tests set them there.
void SetStormyInterviewChase(const std::string& step) {
    // In the recorded order LoadMission comes after ResetGameState() and ReadConfig(), so nothing
    // those two write can replace the values set here. Conditions set before StartGame would not
    // have that protection.
    if (step == "LoadMission(MissionNumber)") {
        CurrentCity = CITY_INTERVIEW;
        // Both kinds of weather are asked for on purpose: the test expects the start to keep the
        // rain and clear the snow.
        Raining = Snowing = 1;
        ChasePlayback = 1;
        CdMusicEnabled = 1;
    }
}

// The full list is spelled out so that a step in the wrong place is caught as well as a missing
// one. It adds seven steps to the plain order: InitInterview, InitLevelLighting, InitRain,
// LoadChaseReplay, SetSkyColour, InitCredits and SetMissionTimer. CreditsActive without DemoReplay
// leaves the director mode at 0, so the mission fly-by stays in the list.
TEST_F(StartTest, TheGamesConditionsAddTheirStepsInPlace) {
    CreditsActive = 1;
    StepAction = SetStormyInterviewChase;
    ASSERT_EQ(StartGame(), 1);
    const STEPS expected = {
        "RemoveWaypointFile()", "FreeAllSamples()", "ResetDirector()", "SetDirectorMode(0, 0, 0)",
        "ResetGameState()", "ReadConfig()", "InitModeStats()", "ResetReplays()", "LoadMission(MissionNumber)",
        "LoadSampleList(\"master.dss\", 0)", "LoadSampleList(\"cops.dss\", 0x8000)", "SetReverbPreset(1)",
        "FreePagePalettes()", "LoadPagePalettes(city->pagePalettes)", "ShowBitmap(picture, 0)", "InitCameras()",
        "ResetEnvironment()", "LoadCosmeticsAndDenting()", "CopyPlayerCarCosmetics()", "InitEvents()",
        "ResetViewDefaults()", "std::srand(STANDARD_SEED)", "SeedRandom(GAME_SEED_FIRST, GAME_SEED_SECOND)",
        "FreeLampGrid()", "SetViewWindow(0, 0, 0)",
        "BeginLoadProgress(expectedBytes, int32_t(left), int32_t(top), barWidth, barHeight)", "LoadSineTable()",
        "LoadFrustumTable()", "AllocRegionData()", "AllocRoadTiles()", "LevelLoader()", "LoadDirectorIcons()",
        "SetDebugColour(240, 240, 160)", "BuildRotationTable(1)", "BuildSpawnRing()", "InitSkids()",
        "InitEffects()", "InitCarShadow()", "BuildChaseFileNames(CurrentCity, LoadedCity)", "PlaceStartCars()",
        "InitCops()", "InitCarModels()", "InitHubcaps()", "ResetTrafficLights()", "EventsInitStub()",
        "InitMotionCapture()", "InitWorldObjects()", "InitSmashScoring()", "InitPedestrians()",
        "StartMissionFlyBy()", "InitMapRegions()", "InitTraffic()", "InitCars()", "InitInterview()",
        "InitCheckpointLogos()", "InitLevelLighting()", "InitRain(WeatherParticles)", "SetupSky()",
        "LoadChaseReplay()", "SetDebugTextColour(255, 255, 0)", "EndLoadProgress()",
        "InitMirror(START_MIRROR_DISTANCE)", "BuildDrawSpans()", "UpdateMission()", "CompileEventScript()",
        "SetSkyColour(0, 0, 0)", "InitHelicopter()", "SetupFog()", "StartRecording()", "InitCredits()",
        "SetMissionTimer(MissionState.Timer, ChaseFrameCount)", "PlayCDTrack(CurrentCity + CD_TRACK_OF_CITY)",
        "RestoreSound()", "InitGameSounds()", "WaitFrameTicks(0)", "ProcessWindowMessages()",
        "SetBilinearFiltering()",
    };
    EXPECT_EQ(RecordedSteps, expected);
    EXPECT_EQ(Night, 1) << "the interview level is played at night";
    EXPECT_EQ(Snowing, 0) << "rain wins over snow";
    EXPECT_EQ(MaxPedestrians, 16);
    EXPECT_EQ(WetGripLoss, 10000);
}

// A chase being recorded has the pedestrians of a chase played back.
TEST_F(StartTest, RecordingAChaseKeepsSixteenPedestrians) {
    // A setting other than 16, so that the 16 expected below can only come from the start.
    MaxPedestrians = 40;
    StepAction = [](const std::string& step) {
        if (step == "LoadMission(MissionNumber)") ChaseRecording = 1;
    };
    ASSERT_EQ(StartGame(), 1);
    EXPECT_EQ(MaxPedestrians, 16);
    // The second start needs all three lines: the flag is cleared, the setting that the first
    // start overwrote is put back to 40, and the hook is removed because it would switch
    // ChaseRecording on again.
    ChaseRecording = 0;
    MaxPedestrians = 40;
    StepAction = nullptr;
    ASSERT_EQ(StartGame(), 1);
    EXPECT_EQ(MaxPedestrians, 40) << "a plain game keeps the setting";
}

// The rows also check which condition wins. Credits take precedence over the attract demo when
// both are set, and in game mode 4 WatchingSavedReplay alone decides between the saved and the
// watched replay.
TEST_F(StartTest, TheDirectorModeFollowsWhatIsPlayed) {
    const struct {
        const char* name;
        int32_t demoReplay, credits, gameMode, savedReplay;
        const char* mode;
    } cases[] = {
        {"attract demo", 1, 0, 0, 0, "SetDirectorMode(DIRECTOR_ATTRACT, 0, 0)"},
        {"credits", 1, 1, 0, 0, "SetDirectorMode(DIRECTOR_CREDITS, 0, 0)"},
        {"watched replay", 0, 0, 4, 0, "SetDirectorMode(DIRECTOR_WATCH_REPLAY, 0, 0)"},
        {"saved replay", 0, 0, 4, 1, "SetDirectorMode(DIRECTOR_SAVED_REPLAY, 0, 0)"},
        {"director", 0, 0, 5, 0, "SetDirectorMode(DIRECTOR_EDIT, 1, 0)"},
        {"play", 0, 0, 0, 0, "SetDirectorMode(0, 0, 0)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DemoReplay = c.demoReplay;
        CreditsActive = c.credits;
        GameMode = c.gameMode;
        WatchingSavedReplay = c.savedReplay;
        SetReplayLength(1000);  // a replay that has frames to watch
        // Steps pile up over several starts, so the list is emptied for each case; otherwise the
        // counts below would include the earlier rows.
        RecordedSteps.clear();
        StartGame();
        EXPECT_EQ(KeepSteps(RecordedSteps, {c.mode}).size(), 1u);
        // The comparison yields 1 for the plain game and 0 for the other rows, which is the number
        // of fly-bys expected. The std::string is needed because comparing two char pointers would
        // compare addresses instead of text.
        EXPECT_EQ(CountStep(RecordedSteps, "StartMissionFlyBy()"), std::string(c.mode) == "SetDirectorMode(0, 0, 0)")
            << "the fly-by starts only without a director";
        // Each start leaves its director mode behind, and the next case must not begin with it.
        DirectorState = DIRECTOR_STATE{};
    }
    DemoReplay = WatchingSavedReplay = 0;
}

TEST_F(StartTest, ADemoMissionIsPlayedAsItsReplay) {
    std::filesystem::create_directories("ReplayData/Demo");
    // A free-drive set-up and a director file holding no chunks.
    WriteBytes("ReplayData/Demo/I_TRAINDEMO0.CFG", std::string(136, '\0'));
    // The length is given because the text contains zero bytes. Without it the string would end at
    // the first of them, after 5 bytes instead of 12.
    WriteBytes("ReplayData/Demo/I_TRAINDEMO0.CAMS", std::string("DRLP\x0c\0\0\0\x01\0\0\0", 12));
    MissionNumber = 200;
    ASSERT_EQ(StartGame(), 1);
    EXPECT_EQ(DemoMission, 1);
    EXPECT_EQ(GameMode, GAME_MODE_WATCHING);
    EXPECT_EQ(CountStep(RecordedSteps, "LoadReplayConfig(demo->replay)"), 1);
    EXPECT_EQ(CountStep(RecordedSteps, "SetDirectorMode(DIRECTOR_DEMO_MISSION, 0, 0)"), 1);
    EXPECT_EQ(CountStep(RecordedSteps, "ReadConfig()"), 0) << "a demo keeps its replay's settings";
    EXPECT_EQ(CountStep(RecordedSteps, "RemoveWaypointFile()"), 1);

    // The first start left the director and the game mode set for watching. Both are cleared so
    // that the second start shows what mission 201 does by itself: it is no demo, and DemoMission
    // has to go back to 0.
    DirectorState = DIRECTOR_STATE{};
    GameMode = 0;
    MissionNumber = 201;
    RecordedSteps.clear();
    StartGame();
    EXPECT_EQ(DemoMission, 0);
    EXPECT_EQ(CountStep(RecordedSteps, "LoadReplayConfig(demo->replay)"), 0);
}

TEST_F(StartTest, ADemoMissionWithoutItsReplayIsNotStarted) {
    MissionNumber = 250;
    EXPECT_EQ(StartGame(), 0);
    EXPECT_NE(ReadBytes("debug.log").find("StartGame: the replay set-up DESERTDEMO1 failed to load"),
              std::string::npos);
    // The working loader is still installed here, so a count of zero proves that the start ended
    // at the replay set-up and never asked for the level.
    EXPECT_EQ(LevelLoads, 0);
}

TEST_F(StartTest, ALevelThatCannotLoadStopsTheStartWhereItFailed) {
    LevelLoader = FailLevelLoad;
    EXPECT_EQ(StartGame(), 0);
    // The list ends with LevelLoader() itself: the failing call is recorded, and no step follows
    // it.
    EXPECT_EQ(RecordedSteps, PlainStartBeforeLevel);
    EXPECT_NE(ReadBytes("debug.log").find("StartGame: the level MIAMI_01.LEV failed to load; the game is not started"),
              std::string::npos);
}

TEST_F(StartTest, AFailedStartIsEndedCleanlyAndNotPlayed) {
    LevelLoader = FailLevelLoad;
    // A speed to be cleared. PlaceStartCars() comes after the level in the order and is not
    // reached, so the zero expected below does not depend on the start placement.
    Cars[PLAYER_CAR].speed = 500;
    RunGame(0);
    EXPECT_EQ(CountStep(RecordedSteps, "RunGameTick()"), 0);
    EXPECT_EQ(CountStep(RecordedSteps, "FreeMissionScript()"), 1) << "the half-started game is released";
    EXPECT_EQ(GameRunning, 0);
    // Loading changes these three values, and a successful start puts them back after the level is
    // in. A failed start must put them back too, or later frames would be drawn as if the level
    // were still loading.
    EXPECT_EQ(LevelLoading, 0);
    EXPECT_EQ(ClearColourBuffer, 1);
    EXPECT_EQ(LoadProgressActive, 0);
    EXPECT_EQ(Cars[PLAYER_CAR].speed, 0);
    EXPECT_EQ(ReadBytes("STARTPOS.X").size(), 328u);
}

// The size is the difference of the two unrounded edges, so 800 x 600 gives 37.5 -> 37.
TEST_F(StartTest, TheLoadingBarSitsAcrossTheBottomOfAnyScreen) {
    // The bar keeps its proportions from 640 x 480, where it spans 65 to 575 across and 430 to 460
    // down. At 800 x 600 the top edge is 537.5 and the bottom 575: their difference of 37.5 is cut
    // to 37, while subtracting the edges after cutting them would give 575 - 537 = 38.
    const struct {
        int32_t width, height;
        int32_t x, y, barWidth, barHeight;
    } cases[] = {{640, 480, 65, 430, 510, 30}, {1024, 768, 104, 688, 816, 48}, {800, 600, 81, 537, 637, 37}};
    const int32_t keptWidth = ScreenWidth, keptHeight = ScreenHeight;
    for (const auto& c : cases) {
        ScreenWidth = c.width;
        ScreenHeight = c.height;
        BeginLevelLoadProgress(1000);
        EXPECT_EQ(LoadBarX, c.x) << c.width;
        EXPECT_EQ(LoadBarY, c.y);
        EXPECT_EQ(LoadBarWidth, c.barWidth);
        EXPECT_EQ(LoadBarHeight, c.barHeight);
    }
    EndLoadProgress();
    ScreenWidth = keptWidth;
    ScreenHeight = keptHeight;
}

// The start placement clears whatever damage the record held before the share is added.
TEST_F(StartTest, StartDamageIsSharedOutOverTheSixZones) {
    // Old damage that has to disappear. If it were kept, the total would come to 96 + 4 = 100
    // instead of 96.
    Cars[PLAYER_CAR].totalDamage = 4;
    StepAction = [](const std::string& step) {
        // UpdateMission() comes after PlaceStartCars() in the order, so the share is added to a
        // car whose damage is already cleared.
        if (step == "UpdateMission()") StartCarDamage = 100;
    };
    ASSERT_EQ(StartGame(), 1);
    // Whole-number division gives 100 / 6 = 16 for each zone. The remaining 4 points are dropped,
    // and the total is the sum of the zones, 6 x 16 = 96, not the 100 asked for.
    for (int32_t zone : Cars[PLAYER_CAR].damageZones) EXPECT_EQ(zone, 16);
    EXPECT_EQ(Cars[PLAYER_CAR].totalDamage, 96);
    // The amount is used up by the start, so another start does not add it again.
    EXPECT_EQ(StartCarDamage, 0);
    EXPECT_EQ(CountStep(RecordedSteps, "DentCar(-1)"), 1);
}

TEST_F(StartTest, TheNextMissionTakesTheCarTheLastOneLeft) {
    MNext = PLAYER_START{};
    // The zones get 0, 10, 20, 30, 40 and 50, which add up to the total of 150 set below.
    // Different values show that each zone keeps its own place when it is carried over.
    for (int zone = 0; zone < 6; zone++) MNext.damage[zone] = 10 * zone;
    MNext.totalDamage = 150;
    StepAction = [](const std::string& step) {
        if (step == "UpdateMission()") UseLastPlayerPosition = 1;
    };
    ASSERT_EQ(StartGame(), 1);
    EXPECT_EQ(Cars[PLAYER_CAR].damageZones[5], 50);
    EXPECT_EQ(Cars[PLAYER_CAR].totalDamage, 150);
    EXPECT_EQ(MStart.totalDamage, 150);
    EXPECT_NE(ReadBytes("debug.log").find("GAMEMAIN: Reusing player position (MStart = MNext)\n"), std::string::npos);
    UseLastPlayerPosition = 0;
}

// Draws from both generators in turn, 16 numbers in all, so one comparison covers the seed of
// std::rand and that of GetRandom. Drawing moves both generators on, so two runs can be compared
// only if they call this at the same point.
std::vector<int32_t> DrawRandomNumbers() {
    std::vector<int32_t> numbers;
    for (int i = 0; i < 8; i++) {
        numbers.push_back(std::rand());
        numbers.push_back(GetRandom());
    }
    return numbers;
}

TEST_F(StartTest, EveryGameStartsFromTheSameRandomNumbers) {
    ASSERT_EQ(StartGame(), 1);
    const std::vector<int32_t> first = DrawRandomNumbers();
    EndGame();
    // Both generators are deliberately put out of step between the games. The lists can match only
    // if StartGame seeds both again and the start itself draws equally many numbers each time.
    std::srand(99);
    SeedRandom(1, 2);
    ASSERT_EQ(StartGame(), 1);
    EXPECT_EQ(DrawRandomNumbers(), first);
    EndGame();
}

// ---- The end of a game --------------------------------------------------------------------

uint32_t ReadWord(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    // Puts the word together from its lowest byte up: 39 30 00 00 in hex gives 0x3039, which is
    // 12345. The cast to uint8_t comes first because a char of 0x80 or more may be negative and
    // would fill the upper bits with ones.
    for (size_t i = 0; i < 4; i++) value |= uint32_t(uint8_t(bytes[at + i])) << (8 * i);
    return value;
}

// Gives a value other than zero to one element of each field that the game end has to clear, so a
// field left alone shows up. The position is set as well, but that one must survive.
void MoveThePlayerCar() {
    CAR_STATE& car = Cars[PLAYER_CAR];
    car.position[0] = 12345;
    car.speed = 700;
    car.forwardSpeed = -300;
    car.body.vel[1] = 99;
    car.body.angVel[2] = 98;
    car.damageZones[3] = 400;
    car.totalDamage = 400;
    car.pendingForce[0] = 5;
    car.pendingTorque[1] = 6;
    car.wheelState[2][0] = 30;
}

TEST_F(StartTest, TheGameEndStoresThePlayerCarAtRest) {
    MoveThePlayerCar();
    EndGame();
    const std::string bytes = ReadBytes("STARTPOS.X");
    ASSERT_EQ(bytes.size(), 328u);
    EXPECT_EQ(ReadWord(bytes, offsetof(CAR_STATE, position)), 12345u) << "the place is kept";
    // The added offsets pick the very elements MoveThePlayerCar filled: 4 bytes for index 1, 8 for
    // index 2 and 12 for index 3. If that function sets another index, these offsets have to
    // follow.
    for (size_t field : {offsetof(CAR_STATE, speed), offsetof(CAR_STATE, forwardSpeed),
                         offsetof(CAR_STATE, body) + offsetof(BODY_STATE, vel) + 4,
                         offsetof(CAR_STATE, body) + offsetof(BODY_STATE, angVel) + 8,
                         offsetof(CAR_STATE, damageZones) + 12, offsetof(CAR_STATE, totalDamage),
                         offsetof(CAR_STATE, pendingTorque) + 4})
        EXPECT_EQ(ReadWord(bytes, field), 0u) << field;
    EXPECT_EQ(ReadWord(bytes, offsetof(CAR_STATE, pendingForce)), 0u);
    // At rest does not mean zero everywhere: the middle component of the pending force is set to a
    // fixed negative value. ReadWord returns an unsigned word, hence the cast before the
    // comparison.
    EXPECT_EQ(int32_t(ReadWord(bytes, offsetof(CAR_STATE, pendingForce) + 4)), -10922);
    EXPECT_EQ(ReadWord(bytes, offsetof(CAR_STATE, pendingForce) + 8), 0u);
    EXPECT_EQ(uint8_t(bytes[offsetof(CAR_STATE, wheelState) + 8]), 0);
    // The live record equals the stored bytes, so EndGame changes the car in memory too and not
    // just a copy made for the file.
    EXPECT_EQ(std::memcmp(bytes.data(), &Cars[PLAYER_CAR], 328), 0) << "the file is the record's image";
    EXPECT_NE(ReadBytes("debug.log").find("EndGame: 0 ticks, 0 frames\n"), std::string::npos);
}

TEST_F(StartTest, ThePlayerCarIsStoredAtRestEvenWhenTheFileCannotBeWritten) {
    // A directory under the file's name makes opening it for writing fail. The car in memory must
    // still be put at rest.
    std::filesystem::create_directory("STARTPOS.X");
    MoveThePlayerCar();
    EndGame();
    EXPECT_EQ(Cars[PLAYER_CAR].speed, 0);
    EXPECT_EQ(Cars[PLAYER_CAR].pendingForce[1], -10922);
    EXPECT_TRUE(std::filesystem::is_directory("STARTPOS.X")) << "nothing is put in its place";
}

TEST_F(StartTest, APassedMissionPlaysItsClosingMovie) {
    const struct {
        int32_t objective;
        int movies;
    } cases[] = {{OBJECTIVE_ENDED, 1}, {OBJECTIVE_FAILED, 0}, {OBJECTIVE_MET, 0}};
    for (const auto& c : cases) {
        MissionState.Objective = c.objective;
        // Set again in each round because EndGame puts the movie number back to -1 whatever the
        // objective, even when no movie was played.
        NotSoQuickRenderMovie = 3;
        RecordedSteps.clear();
        EndGame();
        EXPECT_EQ(CountStep(RecordedSteps, "PlayFMV(MainWindow, NotSoQuickRenderMovie, NotSoQuickRenderMessage)"),
                  c.movies)
            << c.objective;
        EXPECT_EQ(NotSoQuickRenderMovie, -1);
        EXPECT_EQ(NotSoQuickRenderMessage, -1);
    }
}

TEST_F(StartTest, TheGameEndReleasesInItsFixedOrder) {
    // Recording and CD music are on for this ending, and the list below has SaveReplayTemp() and
    // StopCDTrack() among its steps. The player's car is written first, ahead of all the releases.
    ReplayMode = 1;
    CdMusicEnabled = 1;
    EndGame();
    const STEPS expected = {
        "WriteStartPosition()", "FreePagePalettes()", "FreeModelArena()", "FreeMapRegions()", "FreeRegionData()",
        "FreeRoadTiles()", "SaveReplayTemp()", "StopCDTrack()", "FreeDamageTexturePage()", "FreeRotationTable()",
        "FreeLampGrid()", "FreeMotionCapture()", "FreeEvents()", "FreeDirectorData()", "EndGameSounds()",
        "FreeMirror()", "FreeMissionScript()", "UpdateForceFeedback()",
    };
    EXPECT_EQ(RecordedSteps, expected);
}

TEST_F(StartTest, EveryMissingWheelModelIsReportedAndTheLoadGoesOn) {
    testing::internal::CaptureStderr();
    FindWheelModels();
    const std::string boxes = testing::internal::GetCapturedStderr();
    EXPECT_EQ(KeepSteps(RecordedSteps, {"FindModel(wheel.name)"}).size(), 4u);
    // Each search starts where the last message was found, so the four must appear in this order.
    // When one is missing the position stays put, and the others are still looked for.
    size_t at = 0;
    for (const char* kind : {"hubcap", "clean wheel", "fast wheel", "damaged wheel"}) {
        const std::string text = std::string("ERROR IN _LEVEL_ DATA: Could not find ") + kind +
                                 " model.\nThis is NOT a code bug.  Change name in LEV file.";
        const size_t found = boxes.find(text, at);
        EXPECT_NE(found, std::string::npos) << kind << "\n" << boxes;
        if (found != std::string::npos) at = found;
    }
    EXPECT_EQ(HubcapModel, nullptr);
}

// ---- A game played on a driven clock ------------------------------------------------------

struct GAME_RUN {
    uint32_t tickCounter;
    int32_t totalTicks;
    // Drawn at the end of the run as a fingerprint of both generators: one draw more or less
    // during the game would shift the numbers.
    std::vector<int32_t> randomNumbers;
};

// Frames of 1 to 4 ticks' time, as a busy machine would draw them.
GAME_RUN PlayFrames(int frames) {
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot be used
    // in a function that returns one.
    EXPECT_EQ(StartGame(), 1);
    // The starting values are read after StartGame so that the ticks counted for the loading stay
    // out of the sums below.
    const int32_t startTicks = TotalTicks;
    const uint32_t startBase = TickBaseTime;
    ClockStep = 1;
    for (int frame = 0; frame < frames && GameRunning; frame++) {
        // Adds 0 to 70 units in steps of 7, up to three and a half ticks of 20. Some frames
        // therefore have no tick due and others several, and the remainders carry over from frame
        // to frame.
        ClockNow += DWORD(7 * (frame % 11));
        RunGameFrame();
        EXPECT_LT(ClockNow - TickBaseTime, 20u + ClockStep) << "the tick clock keeps up with time";
    }
    // The base may move only 20 units for each tick counted. If a frame threw time away, as the
    // end of the loading does, the base would run ahead of the count.
    EXPECT_EQ(TickBaseTime - startBase, uint32_t(20 * (TotalTicks - startTicks))) << "no frame dropped a tick";
    // TickCounter is 0 when StartGame returns, and it is expected to end two above the ticks
    // counted since then.
    EXPECT_EQ(TickCounter, uint32_t(2 + TotalTicks - startTicks)) << "every due tick ran";
    EXPECT_EQ(RenderedFrames, frames + 1);
    GAME_RUN run{TickCounter, TotalTicks - startTicks, DrawRandomNumbers()};
    EndGame();
    return run;
}

TEST_F(StartTest, AGameRunsTheTicksTheElapsedTimeCallsFor) {
    // Hundreds of frames are played here, and the results are read from the counters and the log
    // instead of the recorded steps.
    GameStepWatcher = nullptr;
    const GAME_RUN run = PlayFrames(300);
    // The time added in the loop alone comes to 10416 units over 300 frames, or 520 whole ticks,
    // well above one tick a frame.
    EXPECT_GT(run.totalTicks, 300);
    // The log counts from the start of the game, so it includes the 10 ticks that StartGame counts
    // for the loading, which PlayFrames leaves out.
    EXPECT_NE(ReadBytes("debug.log").find("EndGame: " + std::to_string(run.totalTicks + 10) + " ticks, 301 frames\n"),
              std::string::npos);
}

TEST_F(StartTest, TheSameFramesGiveTheSameGame) {
    GameStepWatcher = nullptr;
    const GAME_RUN first = PlayFrames(200);
    // The first run moved the clock and its base on. The second gets the same step and the same
    // distance of 5000 that SetUp gave the first, so the elapsed times match although the absolute
    // times differ.
    ClockStep = 1;
    ClockNow = TickBaseTime + 5000;
    const GAME_RUN second = PlayFrames(200);
    EXPECT_EQ(second.tickCounter, first.tickCounter);
    EXPECT_EQ(second.randomNumbers, first.randomNumbers);
}

}  // namespace
