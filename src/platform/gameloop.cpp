// The running game: the frame, the tick of the whole world and the clock behind both.
//
// Nothing a tick does may depend on how often frames are drawn: the tick count comes only from
// WaitFrameTicks, and the end of the fly-by is decided inside the tick (at the start of the tick
// after the one that finished the flight) rather than after a frame's drawing, so that the
// world stands still for the same ticks whatever the frame rate.
#include "platform/gameloop.h"

#include "Engine/3dfx/lights.h"
#include "Engine/3dfx/render.h"
#include "Engine/3dfx/screen.h"
#include "Engine/polygon/shine.h"
#include "frontend/config.h"
#include "frontend/credits.h"
#include "frontend/gvars.h"
#include "host/winmm.h"
#include "interface/Director.h"
#include "interface/DirectorPlay.h"
#include "interface/hud.h"
#include "interface/pause.h"
#include "interface/recording.h"
#include "interface/replays.h"
#include "missions/MScript.h"
#include "missions/eventscript.h"
#include "missions/modes.h"
#include "missions/runtime.h"
#include "missions/trail.h"
#include "platform/cdaudio.h"
#include "platform/debug.h"
#include "platform/debugtext.h"
#include "platform/gamesounds.h"
#include "platform/gamesteps.h"
#include "platform/input.h"
#include "platform/maths.h"
#include "platform/sound.h"
#include "platform/speech.h"
#include "platform/startup.h"
#include "vehicles/cameras.h"
#include "vehicles/cars.h"
#include "vehicles/controls.h"
#include "vehicles/road_debug.h"
#include "vehicles/roadusers.h"
#include "vehicles/script_cars.h"
#include "world/daynight.h"
#include "world/effects.h"
#include "world/lighting.h"
#include "world/map.h"
#include "world/popups.h"
#include "world/weather.h"

GAME_STEP_WATCHER GameStepWatcher;

int32_t RenderedFrames;
int32_t TotalTicks;
uint32_t TickBaseTime;
int32_t WarmUpFrame;
int32_t FlyByActive;
int32_t FpsRate;
FRAME_CLOCK FrameClock = timeGetTime;

static int32_t FpsFrames;
static DWORD FpsTime;

constexpr int32_t WAVE_STEP = 60;
constexpr int32_t END_ORBIT_TURN = 22;
constexpr int32_t SUNK_EXIT_CODE = 100;
constexpr int32_t SPEECH_GRACE_TICKS = 50;

uint32_t GetDirectorMode() { return DirectorState.words[DIRECTOR_MODE_WORD]; }

// ---- The clock ----------------------------------------------------------------------------

// Whole ticks due since the last one handed out; a least of 0 is met without reading the clock.
static uint32_t WaitForDueTicks(uint32_t least) {
    uint32_t due = 0;
    while (due < least) {
        due = (FrameClock() - TickBaseTime) / TICK_MS;
        // The host clock is slept on until the tick falls due; a test's clock moves only when read.
        if (due < least && FrameClock == timeGetTime) SleepUntilTime(TickBaseTime + TICK_MS * least);
    }
    return due;
}

int32_t WaitFrameTicks(int32_t) {
    GAME_STEP(ProcessWindowMessages());
    uint32_t due;
    if (FrameRateSync == 1) {
        due = WaitForDueTicks(1);
    } else if (FrameRateLock == 1) {
        due = WaitForDueTicks(FrameRateDivisor);
    } else {
        TotalTicks++;
        return 1;
    }
    // Ticks beyond ten are dropped, not made up: their time is spent all the same.
    TickBaseTime += TICK_MS * due;
    if (due > uint32_t(MAX_FRAME_TICKS)) due = MAX_FRAME_TICKS;
    // Scripted headless runs ask for one tick a frame, whatever the frame cost.
    if (IsOneTickPerFrame()) due = 1;
    TotalTicks += int32_t(due);
    return int32_t(due);
}

// ---- The frame ----------------------------------------------------------------------------

// Like every frame, a pass draws only while the application is active: the data kit plays
// its recordings with nothing to draw on.
static void RunWarmUpPass(int32_t pass) {
    GAME_STEP(ResetEffectLists());
    GAME_STEP(RunGameTick());
    if (AppActive) GAME_STEP(RenderGameFrame());
    TickCounter = uint32_t(pass);
    RenderedFrames = pass;
}

// The first frame of a game lets the world move twice, even when a fly-by starts the mission,
// so that everything has a place before the first picture; it neither waits nor restarts music.
static void RunWarmUpFrame() {
    const int32_t keptPause = GamePaused;
    WarmUpFrame = 1;
    GAME_STEP(SetInCarCamera(0));
    GAME_STEP(RequestPause(0));
    GAME_STEP(UpdatePauseState());
    for (int32_t pass = 1; pass <= WARM_UP_PASSES; pass++) RunWarmUpPass(pass);
    GamePaused = keptPause;
    WarmUpFrame = 0;
}

// The first tick runs before the wait; a frame runs max(due, 1) ticks in all.
static int RunFrameTicks() {
    GAME_STEP(UpdatePauseState());
    GAME_STEP(ResetEffectLists());
    GAME_STEP(RunGameTick());
    if (!GameRunning) return 0;
    int32_t due = GAME_STEP(WaitFrameTicks(0));
    if (GetDirectorMode() == DIRECTOR_FAST_MODE) due *= DIRECTOR_FAST_FACTOR;
    for (; due > 1; due--) {
        if (!GameRunning) return 0;
        GAME_STEP(ResetEffectLists());
        GAME_STEP(RunGameTick());
        if (!GameRunning) return 0;
    }
    return 1;
}

void RunGameFrame() {
    GAME_STEP(UpdatePauseState());
    if (TickCounter == 0) {
        RunWarmUpFrame();
        return;
    }
    if (!RunFrameTicks()) return;
    // The timer thread clears CDPlaying when the track ends; the city's track then starts again.
    if (CdMusicEnabled == 1 && !CDPlaying && !GamePaused) GAME_STEP(PlayCDTrack(CurrentCity + CD_TRACK_OF_CITY));
    GAME_STEP(SilenceVoices());
    if (!AppActive) return;
    GAME_STEP(RenderGameFrame());
    RenderedFrames++;
}

// ---- The tick -----------------------------------------------------------------------------

// While the pause menu is open only the camera, the map focus, the menu and the sound move.
static void RunPausedTick() {
    ActiveSpanTable = MainSpanTable;
    GAME_STEP(UpdateCamera(0));
    GAME_STEP(SetupViewFrustum());
    GAME_STEP(DrawMap(0));
    GAME_STEP(StepMarkerPulse());
    GAME_STEP(HandlePauseMenu());
    GAME_STEP(UpdateSound());
}

static void ReadPlayerPad() {
    if (!PlayerFrozen && (TrainingGame == 1 || ReplayMode != 2)) GAME_STEP(ReadPadFromKeys(&PlayerPad));
    if (PlayerFrozen || ChaseStreamEnded || LeadCarLost || ChaseContact) {
        const int32_t speed = Cars[PLAYER_CAR].forwardSpeed;
        PlayerPad = PAD_HANDBRAKE | (speed > 0 ? PAD_BRAKE : 0) | (speed < 0 ? PAD_ACCELERATE : 0);
    }
}

// When the mission's end countdown runs out the pause menu opens with the end-of-mission
// choices, unless the interview is still talking.
static void CountDownMissionEnd() {
    if (MissionState.EndCountdown == 0) return;
    if (--MissionState.EndCountdown != 0) return;
    if (InterviewActive && GAME_STEP(IsSpeechBusy())) {
        MissionState.EndCountdown = SPEECH_GRACE_TICKS;
        return;
    }
    GAME_STEP(RequestPause(1));
}

// After the player's car has sunk the camera circles it, then the mission fails.
static void RunEndOrbit() {
    if (!PlayerCarSunk || MissionState.Objective == OBJECTIVE_FAILED) return;
    EndOrbitTicks--;
    ChaseCameraYawOffset = (ChaseCameraYawOffset - END_ORBIT_TURN) & ANGLE_MASK;
    CameraMode = CAMERA_CHASE;
    if (EndOrbitTicks >= 0) return;
    ProgramExitCode = SUNK_EXIT_CODE;
    MissionState.Objective = OBJECTIVE_FAILED;
    MissionState.FailReason = FAIL_CAR_SANK;
    GAME_STEP(RequestPause(1));
}

// The world stands still during the fly-by, except in the warm-up passes.
static bool WorldMoves() { return !FlyByActive || WarmUpFrame; }

static void MoveCameraAndScenery() {
    GAME_STEP(UpdateMocapScene(0));
    if (FlyByActive) GAME_STEP(UpdateFlyBy());
    else GAME_STEP(UpdateCamera(0));
    GAME_STEP(SetupViewFrustum());
    if (CreditsActive == 1) GAME_STEP(AdvanceCredits());
    GAME_STEP(DrawMap(0));
    if (Dawn == 1) GAME_STEP(FadeToDay());
    if (Dusk == 1) GAME_STEP(FadeToNight());
    if (Night == 1) GAME_STEP(UpdateNightLights());
    GAME_STEP(SpawnAmbientLitter());
    if (WorldMoves()) GAME_STEP(UpdateEvents());
    GAME_STEP(UpdateFlyingObjects());
    if (HelicopterOn == 1) GAME_STEP(HandleHelicopter(0));
    if (CratesOn == 1) GAME_STEP(UpdateBombBox());
    if (WorldMoves()) {
        GAME_STEP(UpdateChairs());
        GAME_STEP(UpdatePedestrians());
        GAME_STEP(ScatterPedestriansNearCops());
    }
    if (Snowing == 1) {
        GAME_STEP(SpawnSnow());
        GAME_STEP(UpdateSnow());
    }
    WaveAngle = (WaveAngle + WAVE_STEP) & ANGLE_MASK;
}

static void MoveTraffic() {
    GAME_STEP(UpdateReplayInput());
    if (TrainingGame == 1) {
        GAME_STEP(CollideCarsWithObjects());
        return;
    }
    GAME_STEP(UpdateTraffic());
    GAME_STEP(CollideCarsWithObjects());
    GAME_STEP(UpdateCops());
    GAME_STEP(CheckPlayerOffences(&Offences));
    GAME_STEP(UpdateTrafficLights());
}

static void MoveCars() {
    if (WorldMoves()) MoveTraffic();
    GAME_STEP(UpdatePlayerTyres(PLAYER_CAR));
    if (ChasePlayback == 1 || ChaseRecording) GAME_STEP(UpdateLeadCarTyres(LEAD_CAR));
    if (WorldMoves()) GAME_STEP(StepCarPhysics());
    else CrashJolt = 0;
    GAME_STEP(CheckCarUpright());
    GAME_STEP(ProcessCarDents());
    GAME_STEP(UpdatePlayerDamage());
    GAME_STEP(CyclePalettes());
    if (Raining == 1) {
        GAME_STEP(SpawnRain());
        GAME_STEP(UpdateRain());
    }
    GAME_STEP(UpdateEffects());
}

static void RunWorldTick() {
    ReadPlayerPad();
    ActiveSpanTable = MainSpanTable;
    DynamicsQueueCount = 0;
    CountDownMissionEnd();
    MoveCameraAndScenery();
    RunEndOrbit();
    MoveCars();
    if (WorldMoves()) GAME_STEP(UpdateMission());
    GAME_STEP(CheckTrailCones(TrailCones));
    if (RecordTrail) GAME_STEP(RecordTrailCone());
    GAME_STEP(StepMarkerPulse());
    GAME_STEP(UpdateChecklistTicks());
    if (!FlyByActive) TickCounter++;
    GAME_STEP(UpdateGameSounds());
    GAME_STEP(UpdateSound());
}

void RunGameTick() {
    GAME_STEP(ReapplyFastFPU());
    GAME_STEP(PollInput());
    if (FlyByActive && FlyByDone) FlyByActive = 0;
    if (!FlyByActive) {
        if (TickCounter >= uint32_t(WARM_UP_PASSES)) GAME_STEP(HandleSystemKeys());
        GAME_STEP(HandleDirector());
    }
    if (GamePaused == 1) RunPausedTick();
    else RunWorldTick();
    GAME_STEP(UpdatePauseState());
}

// ---- The drawing --------------------------------------------------------------------------

static void SetTableFog(bool on) {
    if (!RenderInterfaceReady) return;
    RenderInterface.grFogMode(on ? GR_FOG_WITH_TABLE : GR_FOG_DISABLE);
}

// Skid marks and weather are drawn without fog.
static void BeginFoglessDrawing() {
    if (FogOn == 1) GAME_STEP(SetTableFog(false));
}

static void EndFoglessDrawing() {
    if (FogOn == 1) GAME_STEP(SetTableFog(true));
}

static void DrawWorldLights() {
    GAME_STEP(ClearDynamicLights());
    if (Raining == 1) RoadGlintCount = 0;
    if (!FlyByActive) GAME_STEP(UpdateCamera(1));
    GAME_STEP(SetupViewFrustum());
    if (Night == 1) GAME_STEP(AddDynamicLights());
    if (BombTriggered == 1) GAME_STEP(AddExplosionLight());
    if (LampLights == 1) GAME_STEP(AddLampLights());
}

static void DrawWorldAndCars() {
    GAME_STEP(DrawTargetArrows());
    GAME_STEP(DrawMap(1));
    GAME_STEP(EventsDrawStub());
    GAME_STEP(DrawFlyingObjects(0));
    GAME_STEP(ResetAdditiveTriangles());
    GAME_STEP(DrawCar(PlayerCarIndex, -1));
    if (CratesOn == 1) GAME_STEP(DrawBombBox());
    BeginFoglessDrawing();
    GAME_STEP(DrawPlayerSkids());
    if (ChasePlayback == 1 || ChaseRecording) GAME_STEP(DrawLeadCarSkids());
    EndFoglessDrawing();
    GAME_STEP(DrawTrafficCars());
    GAME_STEP(FlushAdditiveTriangles());
    GAME_STEP(UpdateMocapScene(1));
    GAME_STEP(DrawEventModels());
    if (BombTriggered == 0) {
        GAME_STEP(DrawPedestrians());
        GAME_STEP(DrawPedestrianShadows());
    }
    GAME_STEP(DrawTargetBeacons());
}

// Translucent models would show through the fog.
static void DrawDeferredWithoutTranslucency() {
    const uint32_t keptTranslucency = TranslucencyEnabled;
    if (FogOn == 1) TranslucencyEnabled = 0;
    GAME_STEP(DrawDeferredModels());
    TranslucencyEnabled = keptTranslucency;
}

static void DrawSkyWeatherAndEffects() {
    DrawDeferredWithoutTranslucency();
    GAME_STEP(DrawSky());
    GAME_STEP(DrawFlyingObjects(1));
    BeginFoglessDrawing();
    if (Snowing == 1) GAME_STEP(DrawSnow());
    if (Raining == 1) GAME_STEP(DrawRain());
    EndFoglessDrawing();
    if (HelicopterOn == 1) GAME_STEP(HandleHelicopter(1));
    GAME_STEP(DrawEffects());
    GAME_STEP(DrawHeadlightPools());
    if (Raining == 1) GAME_STEP(DrawRoadGlints());
    if (BombTriggered == 1) GAME_STEP(DrawExplosion());
    GAME_STEP(DrawLateModels());
    GAME_STEP(DrawTrailCones(TrailCones));
    if (MissionState.MissionLoaded) {
        GAME_STEP(DrawCheckpoint(MissionState.Checkpoint));
        GAME_STEP(DrawCountdown());
    }
    if (FogOn == 0) GAME_STEP(DrawSunFlare());
}

static void DrawViewOverlays() {
    if (WorldMoves()) GAME_STEP(DrawMissionHud());
    if (MirrorEnabled == 1 && GameMode == 0) GAME_STEP(DrawMirror());
    if (MissionState.MissionLoaded) GAME_STEP(DrawCheckpointLogo(MissionState.Checkpoint));
    if (GetDirectorMode() == 0) GAME_STEP(DrawModePanel());
    GAME_STEP(DrawInterviewHud());
    if (!FlyByActive) GAME_STEP(DrawHud());
    if (ReplayMode != 0) GAME_STEP(DrawRecordIndicator());
    GAME_STEP(DrawDirectorOverlay());
    if (ShowCopRoutes) GAME_STEP(DrawCopDebugViews());
}

static void DrawScreenText() {
    if (CreditsActive == 1) GAME_STEP(DrawCredits());
    if (!FlyByActive) {
        GAME_STEP(ShowClock());
        GAME_STEP(ShowFps());
    }
    GAME_STEP(FlushDebugText());
    GAME_STEP(UpdateLampFlares());
}

void RenderGameFrame() {
    const int32_t keptFog = FogOn;
    if (FogEnabled == 0) FogOn = 0;
    ActiveSpanTable = MainSpanTable;
    GAME_STEP(ClearScreen());
    if (!FullscreenMapShown) {
        DrawWorldLights();
        DrawWorldAndCars();
        DrawSkyWeatherAndEffects();
        DrawViewOverlays();
    }
    if (GamePaused == 1) GAME_STEP(DrawPauseMenu());
    if (!FullscreenMapShown) DrawScreenText();
    if (FlyByActive) GAME_STEP(DrawCinematicOverlay());
    else GAME_STEP(SwapScreen());
    FogOn = keptFog;
}

// ---- The frame-rate line ------------------------------------------------------------------

constexpr DWORD FPS_MEASURE_MS = 1000;

void ResetFpsCounter() {
    FpsFrames = 0;
    FpsTime = 0;
    FpsRate = 0;
}

// The debug displays stay off for the whole run, so this returns at once in the game; the line
// itself belongs to the debug text.
void ShowFps() {
    if (DebugInfoOff) return;
    FpsFrames++;
    const DWORD now = FrameClock();
    const DWORD elapsed = now - FpsTime;
    if (elapsed <= FPS_MEASURE_MS) return;
    FpsRate = int32_t(DWORD(FpsFrames) * 1000 / elapsed);
    FpsFrames = 0;
    FpsTime = now;
}
