// One game from its start to its end. Every subsystem's per-level data loads in a fixed order
// while the loading bar runs; the order is the contract between them, so each call goes through
// GAME_STEP where the order tests can watch it.
#include "platform/gamestart.h"

#include <cstdio>
#include <cstdlib>

#include "Engine/3dfx/draw_model.h"
#include "Engine/3dfx/lights.h"
#include "Engine/3dfx/render.h"
#include "Engine/3dfx/screen.h"
#include "Engine/polygon/shine.h"
#include "frontend/bitmaps.h"
#include "frontend/config.h"
#include "frontend/credits.h"
#include "frontend/gvars.h"
#include "frontend/rungame.h"
#include "host/win32.h"
#include "interface/DirectorPlay.h"
#include "interface/Director.h"
#include "interface/DirectorStorage.h"
#include "interface/hud.h"
#include "interface/overlay.h"
#include "interface/overmap.h"
#include "interface/pause.h"
#include "interface/recording.h"
#include "interface/replays.h"
#include "missions/MScript.h"
#include "missions/compiler.h"
#include "missions/cutscene.h"
#include "missions/eventscript.h"
#include "missions/interview.h"
#include "missions/modes.h"
#include "missions/runtime.h"
#include "missions/trail.h"
#include "platform/cdaudio.h"
#include "platform/debugtext.h"
#include "platform/file.h"
#include "platform/fmv.h"
#include "platform/gameloop.h"
#include "platform/gamesounds.h"
#include "platform/gamesteps.h"
#include "platform/general.h"
#include "platform/input.h"
#include "platform/maths.h"
#include "platform/sound.h"
#include "platform/startup.h"
#include "platform/text.h"
#include "vehicles/cameras.h"
#include "vehicles/cars.h"
#include "vehicles/collisions.h"
#include "vehicles/controls.h"
#include "vehicles/cops.h"
#include "vehicles/roadusers.h"
#include "vehicles/traffic.h"
#include "world/mapdraw.h"
#include "world/effects.h"
#include "world/map.h"
#include "world/models.h"
#include "world/textures.h"
#include "world/weather.h"

// Runs a game's start as a chain of phases, PrepareGame, PrepareLevelLoad, LoadLevelData,
// SetUpLevelPlay, SetUpMissionStart and FinishGameStart, of which the first and third can answer 0
// and stop it. The phases hand data on through globals such as CurrentCity, GameMode, DemoMission
// and the weather flags, so a later phase depends on what an earlier one set. EndGame stores the
// player car's record before it releases the level's memory. LoadFrontendLevel is a shorter load
// built from the same helpers. The car record is written byte for byte, which is why the byte
// order is asserted here.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "STARTPOS.X is the record's little-endian image");

int32_t DemoMission;
int32_t LevelLoading;
MODEL* HubcapModel;
MODEL* CleanWheelModel;
MODEL* FastWheelModel;
MODEL* DamagedWheelModel;
LEVEL_LOADER LevelLoader = LoadLevel;

// The colour-buffer clear the start turned off, so that the loading picture stays visible.
static uint8_t KeptClearColourBuffer = 1;

// Pairs a mission number with the replay name that LoadReplayConfig is given for it.
struct DEMO_MISSION {
    int32_t mission;
    const char* replay;
};

// A mission number found here turns the start into a demo. Mission 250, for example, loads the
// set-up of DESERTDEMO1, switches GameMode to GAME_MODE_WATCHING and, unless DemoReplay is set,
// ends in director mode 15.
static const DEMO_MISSION DemoMissions[] = {
    {200, "I_TRAINDEMO0"},
    {250, "DESERTDEMO1"},
    {251, "DESERTDEMO2"},
    {252, "DESERTDEMO3"},
};

// What must be known about a city before its level file is read: its page palettes and the byte
// count handed to the loading bar.
struct CITY_LOAD {
    const char* pagePalettes;
    int32_t expectedBytes;
};

// Indexed by city number, so the order matters: entry 2 is CITY_LOS_ANGELES, 4 is CITY_INTERVIEW
// and 5 is CITY_TRAINING. A new city needs its entry at its own index and a larger CITY_COUNT.
static const CITY_LOAD CityLoads[CITY_COUNT] = {
    {"LEVELS\\MIAMI.D3D", 23163178},  {"LEVELS\\FRISCO.D3D", 28515404}, {"LEVELS\\LA.D3D", 23121994},
    {"LEVELS\\NEWYORK.D3D", 26941097}, {"LEVELS\\IVIEW.D3D", 10434384}, {"LEVELS\\TRAIN.D3D", 13012832},
    {"LEVELS\\NC_01.D3D", 5410740},
};

// Stands in when the city number is outside the table; it is the same figure as entry 0.
constexpr int32_t UNKNOWN_CITY_BYTES = 23163178;
constexpr const char* FLAT_PAGE_PALETTES = "LEVELS\\FLAT.D3D";
constexpr int32_t FLAT_LEVEL_BYTES = 14714179;

constexpr unsigned STANDARD_SEED = 12345;
constexpr uint32_t GAME_SEED_FIRST = 54321;
constexpr uint32_t GAME_SEED_SECOND = 217265;

constexpr int32_t ENGLISH_US_LANGUAGE = 5;
constexpr int32_t END_ORBIT_TICKS = 180;
constexpr int32_t DEFAULT_DAMAGE_SCALE = 100;
constexpr int32_t WET_GRIP_LOSS = 10000;
constexpr int32_t CHASE_PEDESTRIANS = 16;
constexpr float START_MIRROR_DISTANCE = 15.0f;
constexpr int DAMAGE_ZONES = 6;
constexpr int32_t PENDING_IMPULSE_Y = -10922;

// Director modes the start chooses.
constexpr int DIRECTOR_ATTRACT = 7;
constexpr int DIRECTOR_CREDITS = 14;
constexpr int DIRECTOR_DEMO_MISSION = 15;
constexpr int DIRECTOR_SAVED_REPLAY = 13;
constexpr int DIRECTOR_WATCH_REPLAY = 11;
constexpr int DIRECTOR_EDIT = 1;

static const DEMO_MISSION* FindDemoMission(int32_t mission) {
    for (const DEMO_MISSION& demo : DemoMissions)
        if (demo.mission == mission) return &demo;
    return nullptr;
}

static const CITY_LOAD* FindCityLoad(int32_t city) {
    // Both bounds are tested because the number is used directly as an index. City -1 or 7 gives
    // null, and PrepareLevelLoad then loads no page palettes and falls back on UNKNOWN_CITY_BYTES.
    return city >= 0 && city < CITY_COUNT ? &CityLoads[city] : nullptr;
}

static void LogStartFailure(const char* what, const char* name) {
    char line[160];
    // snprintf cuts a long name, so the line stays within the buffer and is still terminated.
    std::snprintf(line, sizeof line, "StartGame: %s %s failed to load; the game is not started", what, name);
    WriteDebugLog(line);
}

// The bar is laid out for a 640 by 480 screen, from x 65 to 575 and from y 430 to 460, then scaled
// to the real size. At 640 by 480 this gives left 65, top 430, width 510 and height 30; at 1280 by
// 960 each of them doubles. The far edges are scaled first and the near ones subtracted, because
// BeginLoadProgress takes a width and a height.
void BeginLevelLoadProgress(int32_t expectedBytes) {
    const float width = float(ScreenWidth);
    const float height = float(ScreenHeight);
    const float left = width * 65.0f / 640.0f;
    const float top = height * 430.0f / 480.0f;
    const int32_t barWidth = int32_t(width * 575.0f / 640.0f - left);
    const int32_t barHeight = int32_t(height * 460.0f / 480.0f - top);
    GAME_STEP(BeginLoadProgress(expectedBytes, int32_t(left), int32_t(top), barWidth, barHeight));
}

// Both the C library's generator and the game's own start from fixed values, so the same draws in
// the same order give the same numbers in every game. Calls that draw random numbers after this
// point therefore cannot be added or reordered without changing the values later ones get.
static void SeedGameRandom() {
    GAME_STEP(std::srand(STANDARD_SEED));
    GAME_STEP(SeedRandom(GAME_SEED_FIRST, GAME_SEED_SECOND));
}

static void ShowLoadingPicture() {
    const char* picture = LanguageIndex == ENGLISH_US_LANGUAGE ? "DATA\\USLOADING.BMP" : "DATA\\LOADING.BMP";
    GAME_STEP(ShowBitmap(picture, 0));
}

static void ResetGameCounters() {
    // Stays 1 through the whole start; FinishGameStart clears it on success and AbandonGameStart
    // after a failure.
    LevelLoading = 1;
    TickCounter = 0;
    RenderedFrames = 0;
    ResetFpsCounter();
    PuppyDogCop = 0;
    CopsBatterPlayer = 0;
    LookAngle = 0;
}

// 0 when a demo mission's replay set-up cannot be read.
static int SetUpDemoMission() {
    const DEMO_MISSION* demo = FindDemoMission(MissionNumber);
    if (!demo) {
        // Cleared explicitly, since the last game may have been a demo and later phases test this
        // flag.
        DemoMission = 0;
        return 1;
    }
    // These three are set before ChooseDirectorMode runs, which reads GameMode and DemoMission.
    // PrepareGame skips its own reset of TrainingGame for a demo, so the 1 set here survives.
    DemoMission = 1;
    TrainingGame = 1;
    GameMode = GAME_MODE_WATCHING;
    if (GAME_STEP(LoadReplayConfig(demo->replay))) return 1;
    LogStartFailure("the replay set-up", demo->replay);
    return 0;
}

// The first matching case wins, so DemoReplay outranks every GameMode, and the demo mission and
// saved replay cases must stand before the plain watching case that would otherwise take them. A
// game that matches none gets mode 0, the mode in which SetUpLevelPlay starts the mission fly-by.
static void ChooseDirectorMode() {
    GAME_STEP(ResetDirector());
    if (DemoReplay && CreditsActive) GAME_STEP(SetDirectorMode(DIRECTOR_CREDITS, 0, 0));
    else if (DemoReplay) GAME_STEP(SetDirectorMode(DIRECTOR_ATTRACT, 0, 0));
    else if (GameMode == GAME_MODE_WATCHING && DemoMission) GAME_STEP(SetDirectorMode(DIRECTOR_DEMO_MISSION, 0, 0));
    else if (GameMode == GAME_MODE_WATCHING && WatchingSavedReplay) GAME_STEP(SetDirectorMode(DIRECTOR_SAVED_REPLAY, 0, 0));
    else if (GameMode == GAME_MODE_WATCHING) GAME_STEP(SetDirectorMode(DIRECTOR_WATCH_REPLAY, 0, 0));
    else if (GameMode == GAME_MODE_DIRECTOR) GAME_STEP(SetDirectorMode(DIRECTOR_EDIT, 1, 0));
    else GAME_STEP(SetDirectorMode(0, 0, 0));
}

// The interview level keeps the script numbers of the ladder step that led to it.
static void LoadGameMission() {
    // Copied before LoadMission because that call may overwrite them, and CurrentCity can only be
    // tested for the interview level once the mission is loaded.
    const int32_t keptNext = NextScript, keptDemo = DemoScript, keptTryIt = TryItScript;
    GAME_STEP(LoadMission(MissionNumber));
    if (CurrentCity == CITY_INTERVIEW) {
        NextScript = keptNext;
        DemoScript = keptDemo;
        TryItScript = keptTryIt;
    }
    // Set after PrepareGame has cleared Night, so these two cities are dark whatever the settings
    // were. InitWeather and SetStartSkyColour read the flag later.
    if (CurrentCity == CITY_LOS_ANGELES || CurrentCity == CITY_INTERVIEW) Night = 1;
}

// Steps 1 to 10: the director, the per-game reset and the mission.
static int PrepareGame() {
    // Tested before SetUpDemoMission, which may change GameMode to watching.
    if (GameMode == 0) GAME_STEP(RemoveWaypointFile());
    ResetGameCounters();
    GAME_STEP(FreeAllSamples());
    if (!SetUpDemoMission()) return 0;
    ChooseDirectorMode();
    WaveAngle = 0;
    // The old value is saved before the clear is turned off; FinishGameStart or AbandonGameStart
    // puts it back.
    KeptClearColourBuffer = ClearColourBuffer;
    ClearColourBuffer = 0;
    // A demo keeps the settings its replay set-up has just loaded. Running this block for it would
    // also put TrainingGame back to 0.
    if (!DemoMission) {
        GAME_STEP(ResetGameState());
        GAME_STEP(ReadConfig());
        TrainingGame = 0;
        Night = 0;
        Lightning = 0;
    }
    GAME_STEP(InitModeStats());
    // Cleared ahead of the mission load, so that CarryOverPlayerCar reuses the last car only if
    // something later in this start asks for it.
    UseLastPlayerPosition = 0;
    GAME_STEP(ResetReplays());
    LoadGameMission();
    return 1;
}

static void ResetPlayerState() {
    MocapScene.MocapSceneActive = 0;
    MocapScene.MocapSceneRequest = 0;
    MocapScene.CutToCar = 0;
    PlayerDamage = 0;
    DamageScale = DEFAULT_DAMAGE_SCALE;
    PlayerPad = PAD_HANDBRAKE;
    PlayerCarIndex = PLAYER_CAR;
    PlayerFrozen = 0;
    EndOrbitTicks = END_ORBIT_TICKS;
}

// Steps 11 to 20: sounds, palettes, the loading picture and the per-game values.
static void PrepareLevelLoad() {
    GAME_STEP(LoadSampleList("master.dss", 0));
    GAME_STEP(LoadSampleList("cops.dss", 0x8000));
    GAME_STEP(SetReverbPreset(1));
    GAME_STEP(FreePagePalettes());
    // Null for a city outside the table, which is why it is tested both here and at the loading
    // bar below.
    const CITY_LOAD* city = FindCityLoad(CurrentCity);
    if (city) GAME_STEP(LoadPagePalettes(city->pagePalettes));
    ShowLoadingPicture();
    GAME_STEP(InitCameras());
    GAME_STEP(ResetEnvironment());
    GAME_STEP(LoadCosmeticsAndDenting());
    GAME_STEP(CopyPlayerCarCosmetics());
    GAME_STEP(InitEvents());
    ResetPlayerState();
    GAME_STEP(ResetViewDefaults());
    // The pointers are dropped here without being freed; releasing the blocks is the job of
    // ReleaseLevelBlocks at the end of a game.
    Lump4Records = LUMP4_RECORDS{};
    LastHitObjectModel = nullptr;
    // Seeding comes before the level load, so the set-up calls in the later phases draw from the
    // same known start.
    SeedGameRandom();
    if (CratesOn) PlayerCarType = 1;
    GAME_STEP(FreeLampGrid());
    GAME_STEP(SetViewWindow(0, 0, 0));
    // The bar opens last in this phase, after the loading picture it is drawn over. SetUpLevelPlay
    // closes it.
    BeginLevelLoadProgress(city ? city->expectedBytes : UNKNOWN_CITY_BYTES);
}

// Steps 21 to 23; 0 when the level file failed to load.
static int LoadLevelData() {
    // The tables are loaded and the region and tile memory allocated before the loader runs; the
    // calls after it set up play on the loaded level. A 0 from the loader leaves the allocations
    // in place, and EndGame releases them.
    GAME_STEP(LoadSineTable());
    GAME_STEP(LoadFrustumTable());
    GAME_STEP(AllocRegionData());
    GAME_STEP(AllocRoadTiles());
    if (!GAME_STEP(LevelLoader())) {
        // A null level name is replaced, because formatting a null string with %s is undefined.
        LogStartFailure("the level", MissionState.LevelName ? MissionState.LevelName : "(none)");
        return 0;
    }
    GAME_STEP(LoadDirectorIcons());
    GAME_STEP(SetDebugColour(240, 240, 160));
    GAME_STEP(BuildRotationTable(1));
    GAME_STEP(BuildSpawnRing());
    GAME_STEP(InitSkids());
    GAME_STEP(InitEffects());
    GAME_STEP(InitCarShadow());
    // Must be set before the next call, which receives it as an argument.
    LoadedCity = CurrentCity;
    GAME_STEP(BuildChaseFileNames(CurrentCity, LoadedCity));
    GAME_STEP(PlaceStartCars());
    GAME_STEP(InitCops());
    GAME_STEP(InitCarModels());
    GAME_STEP(InitHubcaps());
    GAME_STEP(ResetTrafficLights());
    GAME_STEP(EventsInitStub());
    GAME_STEP(InitMotionCapture());
    GAME_STEP(InitWorldObjects());
    GAME_STEP(InitSmashScoring());
    return 1;
}

// Rain wins over snow: if both flags are set, only rain starts and Snowing is cleared, so later
// code sees a single kind of weather. The sky is set up last, in every case.
static void InitWeather() {
    if (Night) GAME_STEP(InitLevelLighting());
    if (Raining) {
        GAME_STEP(InitRain(WeatherParticles));
        Snowing = 0;
    } else if (Snowing) {
        GAME_STEP(InitSnow(WeatherParticles));
    }
    GAME_STEP(SetupSky());
}

// Steps 24 to 33: the road users, the map, the weather; the loading bar ends.
static void SetUpLevelPlay() {
    // Time starts at zero here, after the level has been read, so ticks counted during loading are
    // not part of the game.
    TotalTicks = 0;
    TickCounter = 0;
    if (ReplayMode == 2) GAME_STEP(LoadUserPads());
    WetGripLoss = Raining || Snowing ? WET_GRIP_LOSS : 0;
    // A chase has the pedestrians it was recorded with, recording it or playing it back.
    if (ChasePlayback || ChaseRecording) MaxPedestrians = CHASE_PEDESTRIANS;
    GAME_STEP(InitPedestrians());
    // The opening flight is only for an ordinary game; replays, demos and the editor have a
    // director mode other than 0.
    if (GetDirectorMode() == 0) GAME_STEP(StartMissionFlyBy());
    GAME_STEP(InitMapRegions());
    ResetLitterSources();
    GAME_STEP(InitTraffic());
    GAME_STEP(InitCars());
    ResetInterview();  // a demo mission on another city runs the interview's tick too
    if (CurrentCity == CITY_INTERVIEW || CurrentCity == CITY_TRAINING) GAME_STEP(InitInterview());
    GAME_STEP(InitCheckpointLogos());
    InitWeather();
    if (ChasePlayback) GAME_STEP(LoadChaseReplay());
    GAME_STEP(SetDebugTextColour(255, 255, 0));
    PedestrianCounter = 0;
    GAME_STEP(EndLoadProgress());
}

static void SetStartSkyColour() {
    // The order gives the priority: dawn and dusk beat night, and night beats rain. A dry day
    // matches nothing and keeps the sky colour already set.
    if (Dawn) GAME_STEP(SetSkyColour(DawnSkyColour.r, DawnSkyColour.g, DawnSkyColour.b));
    else if (Dusk) GAME_STEP(SetSkyColour(DuskSkyColour.r, DuskSkyColour.g, DuskSkyColour.b));
    else if (Night && CurrentCity == CITY_INTERVIEW) GAME_STEP(SetSkyColour(0, 0, 0));
    else if (Night) GAME_STEP(SetSkyColour(SkyColourBase.r, SkyColourBase.g, SkyColourBase.b));
    else if (Raining) GAME_STEP(SetSkyColour(154, 154, 154));
}

// Overwrites the zones and the total together, since the two describe the same damage. The total
// is taken as given and not summed again.
static void TakePlayerDamage(const int32_t* zones, int32_t total) {
    CAR_STATE& car = Cars[PLAYER_CAR];
    for (int zone = 0; zone < DAMAGE_ZONES; zone++) car.damageZones[zone] = zones[zone];
    car.totalDamage = total;
}

// The damage a mission gives the player at the start, or the car the last game left.
static void CarryOverPlayerCar() {
    CAR_STATE& car = Cars[PLAYER_CAR];
    // Damage set by the mission comes first; the last game's car is considered only when there is
    // none.
    if (StartCarDamage != 0) {
        // Integer division, and the total grows by what the zones really received. A start damage
        // of 100 gives 16 to each of the 6 zones and 96 to the total, so the two stay in step.
        const int32_t share = StartCarDamage / DAMAGE_ZONES;
        for (int zone = 0; zone < DAMAGE_ZONES; zone++) car.damageZones[zone] += share;
        car.totalDamage += DAMAGE_ZONES * share;
        // Cleared once used, so the next start does not apply it again.
        StartCarDamage = 0;
        GAME_STEP(DentCar(-1));
    } else if (UseLastPlayerPosition) {
        // Only a live game moves MNext into MStart. In the other modes MStart is used as it
        // already stands.
        if (GameMode == 0) {
            WriteDebugLog("GAMEMAIN: Reusing player position (MStart = MNext)");
            MStart = MNext;
        }
        TakePlayerDamage(MStart.damage, MStart.totalDamage);
        GAME_STEP(DentCar(-1));
    }
}

// Steps 34 to 38: the mirror, the mission's set-up instructions, the sky, the player car.
static void SetUpMissionStart() {
    GAME_STEP(InitMirror(START_MIRROR_DISTANCE));
    GAME_STEP(BuildDrawSpans());
    GAME_STEP(UpdateMission());
    GAME_STEP(CompileEventScript());
    SetStartSkyColour();
    GAME_STEP(InitHelicopter());
    CarryOverPlayerCar();
}

static void StartReplayRecording() {
    // The old mode is kept because ReplayMode may change on the next line. Mode 0 becomes 1 and
    // records, 1 records as well, and a higher mode, such as playback, returns with the camera
    // target and lead pad stream untouched.
    const uint8_t mode = ReplayMode;
    if (mode == 0) ReplayMode = 1;
    if (mode > 1) return;
    // While a chase is recorded the player drives the lead car, and the camera follows it.
    CameraTargetCar = ChaseRecording ? LEAD_CAR : PLAYER_CAR;
    LeadPadStream = ChaseRecording ? 1 : 0;
    GAME_STEP(StartRecording());
}

static void SetBilinearFiltering() {
    // The call below goes through a function pointer in RenderInterface, so it waits until that
    // table is ready.
    if (!RenderInterfaceReady) return;
    RenderInterface.grTexFilterMode(GR_TMU0, GR_TEXTUREFILTER_BILINEAR, GR_TEXTUREFILTER_BILINEAR);
}

// Steps 39 to 49: the view, recording, music and sound, and the clock brought up to date.
static void FinishGameStart() {
    // The loading picture is no longer needed, so clearing returns to the value PrepareGame saved.
    ClearColourBuffer = KeptClearColourBuffer;
    PendingViewUpdates = 1;
    GAME_STEP(SetupFog());
    StartReplayRecording();
    if (CreditsActive) GAME_STEP(InitCredits());
    if (RecordTrail) GAME_STEP(OpenTrailRecording());
    // The timer is set from the recorded chase's length only in a mission that has a timer, and
    // not in training or the interview.
    if (ChasePlayback && !TrainingGame && !InterviewActive && MissionState.Timer)
        GAME_STEP(SetMissionTimer(MissionState.Timer, ChaseFrameCount));
    if (CdMusicEnabled) GAME_STEP(PlayCDTrack(CurrentCity + CD_TRACK_OF_CITY));
    GAME_STEP(RestoreSound());
    GAME_STEP(InitGameSounds());
    if (GamePaused) GAME_STEP(FadeOutSound());
    // Without this the first frame would run a burst of ticks for the loading time.
    GAME_STEP(WaitFrameTicks(0));
    ShineMode = 0;
    GAME_STEP(SetBilinearFiltering());
    // Cleared near the very end, once the sound, the clock and the texture filter are ready.
    LevelLoading = 0;
    PendingViewUpdates = 2;
    char line[96];
    std::snprintf(line, sizeof line, "Interview %d, Training %d, mode %d, chaseHQmode %d", InterviewActive, TrainingGame,
                  TrainingMode, ChaseHqMode);
    WriteDebugLog(line);
}

// Each phase relies on the ones before it, so their order is fixed. After a 0, LevelLoading is
// still 1 and level memory may be allocated; the caller must run AbandonGameStart and then
// EndGame.
int StartGame() {
    ResetPolygonTypesDrawn();
    if (!PrepareGame()) return 0;
    PrepareLevelLoad();
    if (!LoadLevelData()) return 0;
    SetUpLevelPlay();
    SetUpMissionStart();
    FinishGameStart();
    return 1;
}

void AbandonGameStart() {
    LevelLoading = 0;
    ClearColourBuffer = KeptClearColourBuffer;
    GAME_STEP(EndLoadProgress());
}

// ---- The end of a game --------------------------------------------------------------------

void ResetPlayerCarForStore() {
    // Clears damage, motion, and pending force and torque. Fields not named here, including the
    // rest of the body, are stored as the game left them.
    CAR_STATE& car = Cars[PLAYER_CAR];
    for (int32_t& zone : car.damageZones) zone = 0;
    car.totalDamage = 0;
    // Only the first value of each wheel's state is reset; the others are kept.
    for (auto& wheel : car.wheelState) wheel[0] = 0;
    car.driveForce = 0;
    car.steering = 0;
    car.forwardSpeed = 0;
    car.speed = 0;
    car.frontSlip = 0;
    car.rearSlip = 0;
    for (int axis = 0; axis < 3; axis++) {
        car.body.vel[axis] = 0;
        car.body.angVel[axis] = 0;
        car.pendingTorque[axis] = 0;
    }
    car.pendingForce[0] = 0;
    // The vertical force is the one pending value that is stored as something other than zero.
    car.pendingForce[1] = PENDING_IMPULSE_Y;
    car.pendingForce[2] = 0;
}

// The record holds no pointer and its layout is the file's, so its bytes are the file.
static void WriteStartPosition() {
    SAFE_FILE safe;
    FILE* file = BeginSafeWrite(&safe, START_POSITION_FILE);
    if (!file) return;
    // A short write is aborted and not committed, so an incomplete record is never handed over as
    // the finished file.
    if (std::fwrite(&Cars[PLAYER_CAR], sizeof(CAR_STATE), 1, file) != 1) {
        AbortSafeWrite(&safe);
        return;
    }
    CommitSafeWrite(&safe);
}

// Accepts pointers to const data too, hence the two casts. FreeMemory ignores null and the pointer
// is cleared afterwards, so releasing the same block twice does nothing.
template <typename T>
static void ReleaseBlock(T*& block) {
    FreeMemory(const_cast<void*>(static_cast<const void*>(block)));
    block = nullptr;
}

// Covers the blocks held directly in globals, together with a few that have their own release
// functions. It also works after a start that failed half-way, because pointers that were never
// filled are skipped when null.
static void ReleaseLevelBlocks() {
    ReleaseBlock(JunctionLinkBlock);
    FreeTextureDetails();
    ReleaseBlock(RamPageBuffer);
    ReleaseBlock(CellInfoData);
    ReleaseBlock(RoadIdData);
    ReleaseBlock(VisibilityBlock);
    GAME_STEP(FreeRotationTable());
    FreeModelNames();
    ReleaseBlock(Lump4Records.first);
    ReleaseBlock(Lump4Records.second);
    FreeOverheadMap();
    ReleaseBlock(MainSpanTable);
}

// How long the game ran, for the log: the ticks the clock handed out and the frames drawn.
static void LogGameLength() {
    char line[64];
    std::snprintf(line, sizeof line, "EndGame: %d ticks, %d frames", TotalTicks, RenderedFrames);
    WriteDebugLog(line);
}

void EndGame() {
    // Logged first, while the tick and frame counters still hold this game's values.
    LogGameLength();
    if (RecordTrail) GAME_STEP(FinishTrailRecording());
    LogPolygonTypesDrawn();
    LogTrafficClassesSpawned();
    // Must come before WriteStartPosition, which writes the player car's record exactly as it
    // stands.
    ResetPlayerCarForStore();
    GAME_STEP(WriteStartPosition());
    GAME_STEP(FreePagePalettes());
    GAME_STEP(FreeModelArena());
    GAME_STEP(FreeMapRegions());
    GAME_STEP(FreeRegionData());
    GAME_STEP(FreeRoadTiles());
    // Recorded and played games are kept, and training games whatever their replay mode.
    if (ReplayMode != 0 || TrainingGame) GAME_STEP(SaveReplayTemp());
    if (CdMusicEnabled) GAME_STEP(StopCDTrack());
    GAME_STEP(FreeDamageTexturePage());
    ReleaseLevelBlocks();
    GAME_STEP(FreeLampGrid());
    GAME_STEP(FreeMotionCapture());
    GAME_STEP(FreeEvents());
    GAME_STEP(FreeDirectorData());
    GAME_STEP(EndGameSounds());
    GAME_STEP(FreeMirror());
    // The closing film plays only when the mission reached its ended objective. The two numbers
    // are then set to -1 in either case, so a film chosen in this game cannot carry over into the
    // next.
    if (MissionState.Objective == OBJECTIVE_ENDED)
        GAME_STEP(PlayFMV(MainWindow, NotSoQuickRenderMovie, NotSoQuickRenderMessage));
    NotSoQuickRenderMovie = -1;
    NotSoQuickRenderMessage = -1;
    GAME_STEP(FreeMissionScript());
    // Zeroed before the last update; otherwise UpdateForceFeedback would queue the crash jolt
    // again.
    CrashJolt = 0;
    GAME_STEP(UpdateForceFeedback());
}

// ---- The motel hub's level ----------------------------------------------------------------

static void ResetFrontendLevelState() {
    InterviewActive = 0;
    TrainingGame = 0;
    LampsOn = 0;
    Night = 0;
    DarkNight = 0;
    Dawn = 0;
    Dusk = 0;
    QuickRenderMovie = -1;
    QuickRenderMessage = -1;
    NotSoQuickRenderMovie = -1;
    NotSoQuickRenderMessage = -1;
    PlayerCarIndex = 0;
    PlayerCarType = 0;
    PlayerFrozen = 0;
}

// Follows StartGame's order for the parts it shares, but leaves out the mission, sounds, weather,
// police and recording. It uses the same LevelLoader, so a replaced loader takes effect here too.
int LoadFrontendLevel() {
    const uint8_t keptClear = ClearColourBuffer;
    ClearColourBuffer = 0;
    ShowLoadingPicture();
    GAME_STEP(FreePagePalettes());
    GAME_STEP(LoadPagePalettes(FLAT_PAGE_PALETTES));
    // Clears what an earlier game may have left, such as night or interview flags, before the
    // level is loaded.
    ResetFrontendLevelState();
    GAME_STEP(ResetViewDefaults());
    GAME_STEP(InitCameras());
    ResetFpsCounter();
    TickCounter = 0;
    RenderedFrames = 0;
    Lump4Records = LUMP4_RECORDS{};
    // The same fixed seeds as in a game, so the traffic set up below starts from a known sequence.
    SeedGameRandom();
    GAME_STEP(FreeLampGrid());
    BeginLevelLoadProgress(FLAT_LEVEL_BYTES);
    GAME_STEP(LoadSineTable());
    GAME_STEP(LoadFrustumTable());
    GAME_STEP(AllocRegionData());
    GAME_STEP(AllocRoadTiles());
    if (!GAME_STEP(LevelLoader())) return 0;
    GAME_STEP(SetDebugColour(240, 240, 160));
    GAME_STEP(BuildRotationTable(1));
    GAME_STEP(PlaceStartCars());
    // Both counters restart after the load, as in SetUpLevelPlay, so loading time is not counted.
    TotalTicks = 0;
    TickCounter = 0;
    GAME_STEP(InitMapRegions());
    ResetLitterSources();
    GAME_STEP(InitTraffic());
    GAME_STEP(EndLoadProgress());
    ShineMode = 0;
    ClearColourBuffer = keptClear;
    return 1;
}

// ---- The wheel models ---------------------------------------------------------------------

struct WHEEL_MODEL {
    // The model name as the level data spells it, then the global that receives the result, then
    // the message shown when nothing is found.
    const char* name;
    MODEL** model;
    const char* missing;
};

static const WHEEL_MODEL WheelModels[] = {
    {"HUBCAP", &HubcapModel, "Could not find hubcap model.\nThis is NOT a code bug.  Change name in LEV file."},
    {"CLEANWHEEL", &CleanWheelModel,
     "Could not find clean wheel model.\nThis is NOT a code bug.  Change name in LEV file."},
    {"FASTWHEEL", &FastWheelModel, "Could not find fast wheel model.\nThis is NOT a code bug.  Change name in LEV file."},
    {"DAMWHEEL", &DamagedWheelModel,
     "Could not find damaged wheel model.\nThis is NOT a code bug.  Change name in LEV file."},
};

// A level without one of them is reported and still played.
void FindWheelModels() {
    // The result is stored even when it is null, so a pointer from the previous level cannot
    // remain. The loop goes on after a message, and each missing model is reported separately.
    for (const WHEEL_MODEL& wheel : WheelModels) {
        *wheel.model = GAME_STEP(FindModel(wheel.name));
        if (!*wheel.model) MessageBoxA(MainWindow, wheel.missing, "ERROR IN _LEVEL_ DATA", MB_OK);
    }
}
