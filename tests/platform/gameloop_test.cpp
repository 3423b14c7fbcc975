// The frame, the tick and the clock: the order in which a tick calls the subsystems, how many
// ticks a frame runs for the time that has passed, and the in-game keys.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "Engine/3dfx/screen.h"
#include "frontend/credits.h"
#include "interface/DirectorStorage.h"
#include "platform/cdaudio.h"
#include "platform/input.h"
#include "platform/maths.h"
#include "platform/game_fixture.h"
#include "vehicles/controls.h"
#include "vehicles/roadusers.h"
#include "world/weather.h"

namespace {

class ClockTest : public GameTest {};

TEST_F(ClockTest, FrameRateSyncHandsOutWholeTicksAndCarriesTheRest) {
    // A tick is 20 ms and a frame runs at most 10. For 239 ms, 11 ticks are due: 10 run, but the
    // base moves by all 11, or 220 ms, so only the 19 ms short of a whole tick are carried on.
    const struct {
        DWORD elapsed;
        int32_t ticks;
        uint32_t baseMoves;
    } cases[] = {
        {1000, 10, 1000},  // a stall: 40 ticks are dropped, their time spent all the same
        {45, 2, 40},       // 5 ms carried to the next frame
        {20, 1, 20},
        {239, 10, 220},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.elapsed);
        TickBaseTime = 5000;
        TotalTicks = 7;
        ClockNow = 5000 + c.elapsed;
        EXPECT_EQ(WaitFrameTicks(0), c.ticks);
        EXPECT_EQ(TickBaseTime, 5000 + c.baseMoves);
        // TotalTicks grows by the ticks handed out, not by those that were due: a 1000 ms stall
        // adds 10, not 50.
        EXPECT_EQ(TotalTicks, 7 + c.ticks);
    }
}

TEST_F(ClockTest, TheCarriedRemainderCountsTowardTheNextFrame) {
    // The first call moves the base by two whole ticks to 5040 and leaves 5 ms over. Measured from
    // there, 5060 is exactly one tick later.
    TickBaseTime = 5000;
    ClockNow = 5045;
    EXPECT_EQ(WaitFrameTicks(0), 2);
    ClockNow = 5060;
    EXPECT_EQ(WaitFrameTicks(0), 1) << "5 ms carried plus 15 ms make a tick";
    EXPECT_EQ(TickBaseTime, 5060u);
}

TEST_F(ClockTest, SyncWaitsOnTheClockUntilATickIsDue) {
    TickBaseTime = 5000;
    ClockNow = 5000;
    // The test clock moves 3 ms at each reading: 5000, 5003 and so on to 5018, which is too early,
    // and then 5021. Without a step the wait would never end.
    ClockStep = 3;
    EXPECT_EQ(WaitFrameTicks(0), 1);
    // ClockNow already holds the value for the next reading, so the step is taken off to get the
    // last one that was handed out.
    EXPECT_EQ(ClockNow - ClockStep, 5021u) << "the first reading past a whole tick ends the wait";
}

TEST_F(ClockTest, TheLockWaitsForTheDivisorsTicks) {
    FrameRateSync = 0;
    // Three ticks are 60 ms. In steps of 7 the clock reads 5056, then 5063, which ends the wait;
    // the base moves to 5060 and the 3 ms left over count toward the next frame.
    FrameRateDivisor = 3;
    TickBaseTime = 5000;
    ClockNow = 5000;
    ClockStep = 7;
    EXPECT_EQ(WaitFrameTicks(0), 3);
    EXPECT_EQ(TickBaseTime, 5060u);
}

TEST_F(ClockTest, ADivisorOfNoTicksAnswersNoneAtOnce) {
    FrameRateSync = 0;
    FrameRateDivisor = 0;
    TickBaseTime = 5000;
    // 4000 ms have passed, yet a divisor of 0 asks for no ticks: the call returns before it reads
    // the clock and leaves the base alone.
    ClockNow = 9000;
    EXPECT_EQ(WaitFrameTicks(0), 0);
    EXPECT_EQ(TickBaseTime, 5000u);
    EXPECT_EQ(ClockReads, 0);
}

TEST_F(ClockTest, WithBothSwitchesOffEveryFrameRunsOneTickWithoutTheClock) {
    FrameRateSync = 0;
    FrameRateLock = 0;
    TickBaseTime = 5000;
    // The late clock is there to be ignored: the base stays put, and only TotalTicks shows that a
    // tick was handed out.
    ClockNow = 9000;
    TotalTicks = 4;
    EXPECT_EQ(WaitFrameTicks(0), 1);
    EXPECT_EQ(TickBaseTime, 5000u);
    EXPECT_EQ(TotalTicks, 5);
    EXPECT_EQ(ClockReads, 0);
}

// Scripted headless runs: however late the frame, it runs one tick, and the late time is still
// spent, so the next frame does not make it up.
TEST_F(ClockTest, TheOneTickSettingRunsOneTickAFrameHoweverLateTheFrame) {
    const struct {
        const char* setting;
        int32_t lock;
        DWORD elapsed;
        int32_t ticks;
        uint32_t baseMoves;
    } cases[] = {
        {"1", 0, 1000, 1, 1000}, {"1", 0, 45, 1, 40}, {"1", 0, 20, 1, 20},
        {"1", 3, 70, 1, 60},     // the lock still waits for its ticks
        {"0", 0, 45, 2, 40},     // any other value leaves the clock in charge
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.setting << " " << c.elapsed);
        // The value changes from case to case within one process, so WaitFrameTicks has to follow
        // the variable as it stands and not an answer kept from an earlier call.
        setenv("VARNIX_TICK_PER_FRAME", c.setting, 1);
        // A lock of 0 selects the sync path. Any other value turns sync off and becomes the
        // divisor: with 3, the frame waits for 60 ms, spends them, and still runs one tick.
        FrameRateSync = c.lock ? 0 : 1;
        FrameRateDivisor = c.lock;
        TickBaseTime = 5000;
        TotalTicks = 7;
        ClockNow = 5000 + c.elapsed;
        EXPECT_EQ(WaitFrameTicks(0), c.ticks);
        EXPECT_EQ(TickBaseTime, 5000 + c.baseMoves);
        EXPECT_EQ(TotalTicks, 7 + c.ticks);
    }
    // Left set, the variable would hold every later test in the process to one tick a frame.
    unsetenv("VARNIX_TICK_PER_FRAME");
}

TEST_F(ClockTest, TheWaitPumpsMessagesOnce) {
    // The clock stands still in this test, so a tick has to be due before the call; otherwise the
    // wait would not end.
    ClockNow = TickBaseTime + 20;
    WaitFrameTicks(0);
    EXPECT_EQ(RecordedSteps, STEPS{"ProcessWindowMessages()"});
}

// ---- The tick -----------------------------------------------------------------------------

const STEPS PlainTick = {
    "ReapplyFastFPU()", "PollInput()", "HandleSystemKeys()", "HandleDirector()", "ReadPadFromKeys(&PlayerPad)",
    "UpdateMocapScene(0)", "UpdateCamera(0)", "SetupViewFrustum()", "DrawMap(0)", "SpawnAmbientLitter()",
    "UpdateEvents()", "UpdateFlyingObjects()", "UpdateChairs()", "UpdatePedestrians()",
    "ScatterPedestriansNearCops()", "UpdateReplayInput()", "UpdateTraffic()", "CollideCarsWithObjects()",
    "UpdateCops()", "CheckPlayerOffences(&Offences)", "UpdateTrafficLights()", "UpdatePlayerTyres(PLAYER_CAR)",
    "StepCarPhysics()", "CheckCarUpright()", "ProcessCarDents()", "UpdatePlayerDamage()", "CyclePalettes()",
    "UpdateEffects()", "UpdateMission()", "CheckTrailCones(TrailCones)", "StepMarkerPulse()",
    "UpdateChecklistTicks()", "UpdateGameSounds()", "UpdateSound()", "UpdatePauseState()",
};

// A case is a change to the cleared state, made by setUp just before the tick, and the full list
// of steps that the tick must then call, in order.
struct TICK_CASE {
    const char* name;
    std::function<void()> setUp;
    STEPS expected;
};

// Each of these only adds steps to the tick. TrainingGame is left out because it takes steps away:
// traffic, cops, offences and traffic lights.
void SetEveryWorldCondition() {
    Dawn = Dusk = CreditsActive = HelicopterOn = CratesOn = Snowing = Raining = ChasePlayback = 1;
    Night = 1;
}

// GameTest does not reset these globals, so this runs before and after each test as well as
// between the cases of the table.
void ClearEveryWorldCondition() {
    Dawn = Dusk = CreditsActive = HelicopterOn = CratesOn = Snowing = Raining = ChasePlayback = 0;
    Night = 0;
    TrainingGame = 0;
}

// A tick in which the player's pad is not read from the keys (frozen, or a replay played back).
const STEPS PadlessTick = {"ReapplyFastFPU()", "PollInput()", "HandleSystemKeys()", "HandleDirector()",
                           "UpdateMocapScene(0)", "UpdateCamera(0)", "SetupViewFrustum()", "DrawMap(0)",
                           "SpawnAmbientLitter()", "UpdateEvents()", "UpdateFlyingObjects()", "UpdateChairs()",
                           "UpdatePedestrians()", "ScatterPedestriansNearCops()", "UpdateReplayInput()",
                           "UpdateTraffic()", "CollideCarsWithObjects()", "UpdateCops()",
                           "CheckPlayerOffences(&Offences)", "UpdateTrafficLights()",
                           "UpdatePlayerTyres(PLAYER_CAR)", "StepCarPhysics()", "CheckCarUpright()",
                           "ProcessCarDents()", "UpdatePlayerDamage()", "CyclePalettes()", "UpdateEffects()",
                           "UpdateMission()", "CheckTrailCones(TrailCones)", "StepMarkerPulse()",
                           "UpdateChecklistTicks()", "UpdateGameSounds()", "UpdateSound()", "UpdatePauseState()"};

// PlainTick and PadlessTick are copied into this table when it is built at start-up. Objects in
// one source file are built from top to bottom, so both lists must stay above it or the copies
// would be empty.
const TICK_CASE TickCases[] = {
    {"plain", [] {}, PlainTick},
    {"every world condition", SetEveryWorldCondition,
     {"ReapplyFastFPU()", "PollInput()", "HandleSystemKeys()", "HandleDirector()", "ReadPadFromKeys(&PlayerPad)",
      "UpdateMocapScene(0)", "UpdateCamera(0)", "SetupViewFrustum()", "AdvanceCredits()", "DrawMap(0)",
      "FadeToDay()", "FadeToNight()", "UpdateNightLights()", "SpawnAmbientLitter()", "UpdateEvents()",
      "UpdateFlyingObjects()", "HandleHelicopter(0)", "UpdateBombBox()", "UpdateChairs()", "UpdatePedestrians()",
      "ScatterPedestriansNearCops()", "SpawnSnow()", "UpdateSnow()", "UpdateReplayInput()", "UpdateTraffic()",
      "CollideCarsWithObjects()", "UpdateCops()", "CheckPlayerOffences(&Offences)", "UpdateTrafficLights()",
      "UpdatePlayerTyres(PLAYER_CAR)", "UpdateLeadCarTyres(LEAD_CAR)", "StepCarPhysics()", "CheckCarUpright()",
      "ProcessCarDents()", "UpdatePlayerDamage()", "CyclePalettes()", "SpawnRain()", "UpdateRain()",
      "UpdateEffects()", "UpdateMission()", "CheckTrailCones(TrailCones)", "StepMarkerPulse()",
      "UpdateChecklistTicks()", "UpdateGameSounds()", "UpdateSound()", "UpdatePauseState()"}},
    {"training", [] { TrainingGame = 1; },
     {"ReapplyFastFPU()", "PollInput()", "HandleSystemKeys()", "HandleDirector()", "ReadPadFromKeys(&PlayerPad)",
      "UpdateMocapScene(0)", "UpdateCamera(0)", "SetupViewFrustum()", "DrawMap(0)", "SpawnAmbientLitter()",
      "UpdateEvents()", "UpdateFlyingObjects()", "UpdateChairs()", "UpdatePedestrians()",
      "ScatterPedestriansNearCops()", "UpdateReplayInput()", "CollideCarsWithObjects()",
      "UpdatePlayerTyres(PLAYER_CAR)", "StepCarPhysics()", "CheckCarUpright()", "ProcessCarDents()",
      "UpdatePlayerDamage()", "CyclePalettes()", "UpdateEffects()", "UpdateMission()",
      "CheckTrailCones(TrailCones)", "StepMarkerPulse()", "UpdateChecklistTicks()", "UpdateGameSounds()",
      "UpdateSound()", "UpdatePauseState()"}},
    {"paused",
     [] {
         // A tick ends by bringing GamePaused into line with PauseRequest, so a settled pause has
         // both set. What is left of the tick is the camera, the map, the marker pulse, the pause
         // menu and the sound.
         GamePaused = 1;
         PauseRequest = 1;
     },
     {"ReapplyFastFPU()", "PollInput()", "HandleSystemKeys()", "HandleDirector()", "UpdateCamera(0)",
      "SetupViewFrustum()", "DrawMap(0)", "StepMarkerPulse()", "HandlePauseMenu()", "UpdateSound()",
      "UpdatePauseState()"}},
    {"frozen", [] { PlayerFrozen = 1; },
     PadlessTick},
    {"replay played back", [] { ReplayMode = 2; },
     PadlessTick},
    {"fly-by", [] { FlyByActive = 1; },
     {"ReapplyFastFPU()", "PollInput()", "ReadPadFromKeys(&PlayerPad)", "UpdateMocapScene(0)", "UpdateFlyBy()",
      "SetupViewFrustum()", "DrawMap(0)", "SpawnAmbientLitter()", "UpdateFlyingObjects()",
      "UpdatePlayerTyres(PLAYER_CAR)", "CheckCarUpright()", "ProcessCarDents()", "UpdatePlayerDamage()",
      "CyclePalettes()", "UpdateEffects()", "CheckTrailCones(TrailCones)", "StepMarkerPulse()",
      "UpdateChecklistTicks()", "UpdateGameSounds()", "UpdateSound()", "UpdatePauseState()"}},
    {"fly-by in the warm-up",
     [] {
         // The warm-up brings back the steps that move the world, such as UpdateTraffic and
         // UpdateMission, even though the fly-by is on. The camera still comes from UpdateFlyBy,
         // and the system keys and the director stay out.
         FlyByActive = 1;
         WarmUpFrame = 1;
     },
     {"ReapplyFastFPU()", "PollInput()", "ReadPadFromKeys(&PlayerPad)", "UpdateMocapScene(0)", "UpdateFlyBy()",
      "SetupViewFrustum()", "DrawMap(0)", "SpawnAmbientLitter()", "UpdateEvents()", "UpdateFlyingObjects()",
      "UpdateChairs()", "UpdatePedestrians()", "ScatterPedestriansNearCops()", "UpdateReplayInput()",
      "UpdateTraffic()", "CollideCarsWithObjects()", "UpdateCops()", "CheckPlayerOffences(&Offences)",
      "UpdateTrafficLights()", "UpdatePlayerTyres(PLAYER_CAR)", "StepCarPhysics()", "CheckCarUpright()",
      "ProcessCarDents()", "UpdatePlayerDamage()", "CyclePalettes()", "UpdateEffects()", "UpdateMission()",
      "CheckTrailCones(TrailCones)", "StepMarkerPulse()", "UpdateChecklistTicks()", "UpdateGameSounds()",
      "UpdateSound()", "UpdatePauseState()"}},
};

class TickTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        ClearEveryWorldCondition();
        // HandleSystemKeys is called only from a count of 2 on. The 0 set by GameTest would leave
        // it out, and the expected lists would not match.
        TickCounter = 5;
    }
    void TearDown() override {
        ClearEveryWorldCondition();
        GameTest::TearDown();
    }
};

TEST_F(TickTest, TheTickCallsTheSubsystemsInItsFixedOrder) {
    for (const TICK_CASE& c : TickCases) {
        SCOPED_TRACE(c.name);
        ClearEveryWorldCondition();
        // A case leaves its flags set, and the fixture resets them only between tests, so without
        // this line "paused" would carry over into "frozen".
        GamePaused = PauseRequest = PlayerFrozen = FlyByActive = WarmUpFrame = 0;
        ReplayMode = 0;
        c.setUp();
        RecordedSteps.clear();
        RunGameTick();
        // The whole list is compared, so a step that is added, lost or moved fails the case that
        // shows it.
        EXPECT_EQ(RecordedSteps, c.expected);
    }
}

TEST_F(TickTest, OnlyAPlayingTickCounts) {
    const struct {
        const char* name;
        int32_t paused, flyBy;
        uint32_t after;
    } cases[] = {{"playing", 0, 0, 6}, {"paused", 1, 0, 5}, {"fly-by", 0, 1, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TickCounter = 5;
        // Both flags are set for the pause, so that the end of the tick does not lift it again.
        GamePaused = PauseRequest = c.paused;
        FlyByActive = c.flyBy;
        RunGameTick();
        EXPECT_EQ(TickCounter, c.after);
    }
}

TEST_F(TickTest, TheSystemKeysWaitForTheSecondTick) {
    // Counts 0 and 1 are those of the two warm-up passes in the first frame, so the keys are first
    // handled on the third tick.
    for (uint32_t ticks : {0u, 1u, 2u}) {
        TickCounter = ticks;
        RecordedSteps.clear();
        RunGameTick();
        EXPECT_EQ(CountStep(RecordedSteps, "HandleSystemKeys()"), ticks >= 2 ? 1 : 0) << ticks;
    }
}

TEST_F(TickTest, AStoppingPadHoldsTheCarAgainstItsDirectionOfTravel) {
    const struct {
        int32_t speed;
        uint32_t pad;
    } cases[] = {{300, PAD_HANDBRAKE | PAD_BRAKE}, {-300, PAD_HANDBRAKE | PAD_ACCELERATE}, {0, PAD_HANDBRAKE}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speed);
        PlayerFrozen = 1;
        Cars[PLAYER_CAR].forwardSpeed = c.speed;
        // These bits are left over from before. The tick must build the pad anew: if it only added
        // to it, accelerate and brake would both be down in every row.
        PlayerPad = PAD_ACCELERATE | PAD_BRAKE | 0x04;
        RunGameTick();
        EXPECT_EQ(PlayerPad, c.pad);
    }
}

TEST_F(TickTest, DuringTheFlyByTheCrashJoltIsDropped) {
    FlyByActive = 1;
    CrashJolt = 900;
    RunGameTick();
    EXPECT_EQ(CrashJolt, 0);
}

TEST_F(TickTest, TheEndCountdownOpensThePauseMenuWhenItRunsOut) {
    // The first tick takes the count to 1 and asks for nothing; the second takes it to 0 and
    // requests the pause. A count that already stands at 0 is the normal state and opens no menu.
    MissionState.EndCountdown = 2;
    RunGameTick();
    EXPECT_EQ(MissionState.EndCountdown, 1);
    EXPECT_EQ(PauseRequest, 0);
    RunGameTick();
    EXPECT_EQ(MissionState.EndCountdown, 0);
    EXPECT_EQ(PauseRequest, 1);
    EXPECT_EQ(GamePaused, 1) << "the tick ends by entering the requested pause";
}

TEST_F(TickTest, TheEndOrbitCirclesTheSunkCarThenFailsTheMission) {
    PlayerCarSunk = 1;
    EndOrbitTicks = 1;
    // The orbit turns the camera by 22 a tick on a circle of 4096: 10 - 22 = -12, which wraps to
    // 4084, and the next tick gives 4062.
    ChaseCameraYawOffset = 10;
    // The orbit turns the chase camera's yaw, so the camera has to be switched to chase for it to
    // be seen.
    CameraMode = CAMERA_IN_CAR;
    RunGameTick();
    EXPECT_EQ(ChaseCameraYawOffset, 4084);
    EXPECT_EQ(CameraMode, CAMERA_CHASE);
    EXPECT_EQ(ProgramExitCode, 0);
    // The count of 1 was used up by the tick before. This one still turns the camera once more,
    // then fails the mission and asks for the pause.
    RunGameTick();
    EXPECT_EQ(ChaseCameraYawOffset, 4062);
    EXPECT_EQ(ProgramExitCode, 100);
    EXPECT_EQ(MissionState.Objective, OBJECTIVE_FAILED);
    EXPECT_EQ(MissionState.FailReason, FAIL_CAR_SANK);
    EXPECT_EQ(PauseRequest, 1);
    // The pause is lifted by hand; in a paused tick the camera would stand still anyway, and the
    // next check would prove nothing.
    GamePaused = PauseRequest = 0;
    RecordedSteps.clear();
    RunGameTick();
    EXPECT_EQ(ChaseCameraYawOffset, 4062) << "a failed mission has no orbit";
    EXPECT_EQ(CountStep(RecordedSteps, "RequestPause(1)"), 0) << "the pause is asked for once";
    // GameTest does not reset this flag, so it is cleared here to keep the orbit out of later
    // tests.
    PlayerCarSunk = 0;
}

// ---- The frame ----------------------------------------------------------------------------

const std::set<std::string> FrameSteps = {"SetInCarCamera(0)", "RequestPause(0)", "ResetEffectLists()",
                                          "RunGameTick()", "WaitFrameTicks(0)", "RenderGameFrame()",
                                          "SilenceVoices()"};

class FrameTest : public GameTest {};

TEST_F(FrameTest, TheFirstFrameRunsTwoWarmUpPassesWithoutWaiting) {
    // The game starts out paused, to show that the warm-up lifts the pause for its passes and puts
    // it back afterwards.
    GamePaused = PauseRequest = 1;
    // StepAction is a plain function pointer, so the lambda can capture nothing and works on
    // globals. It runs just before the named step does.
    StepAction = [](const std::string& step) {
        if (step == "UpdateMission()") {
            EXPECT_EQ(GamePaused, 0) << "the warm-up passes run unpaused";
        }
    };
    RunGameFrame();
    // Each warm-up pass is a tick followed by a draw. WaitFrameTicks is missing from the list,
    // which agrees with the count of no clock readings below.
    EXPECT_EQ(KeepSteps(RecordedSteps, FrameSteps),
              (STEPS{"SetInCarCamera(0)", "RequestPause(0)", "ResetEffectLists()", "RunGameTick()",
                     "RenderGameFrame()", "ResetEffectLists()", "RunGameTick()", "RenderGameFrame()"}));
    EXPECT_EQ(TickCounter, 2u);
    EXPECT_EQ(RenderedFrames, 2);
    EXPECT_EQ(ClockReads, 0);
    EXPECT_EQ(GamePaused, 1) << "the pause state is kept across the warm-up";
    EXPECT_EQ(WarmUpFrame, 0);
}

TEST_F(FrameTest, AFrameRunsOneTickBeforeTheWaitAndTheRestAfterIt) {
    // A count of 2 is past the warm-up, so the frame takes its ordinary course; the tests below
    // start the same way.
    TickCounter = 2;
    // 60 ms make three ticks. The one that runs before the wait counts as one of them, so two are
    // left for after it, and the frame is drawn once at the end.
    ClockNow = TickBaseTime + 60;
    RunGameFrame();
    EXPECT_EQ(KeepSteps(RecordedSteps, FrameSteps),
              (STEPS{"ResetEffectLists()", "RunGameTick()", "WaitFrameTicks(0)", "ResetEffectLists()", "RunGameTick()",
                     "ResetEffectLists()", "RunGameTick()", "SilenceVoices()", "RenderGameFrame()"}));
    EXPECT_EQ(TickCounter, 5u);
    EXPECT_EQ(RenderedFrames, 1);
}

TEST_F(FrameTest, AGameEndedByTheFirstTickNeitherWaitsNorDraws) {
    TickCounter = 2;
    StepAction = [](const std::string& step) {
        // UpdateMission stands in for a mission that ends the game in the middle of a tick. That
        // tick still runs to its end; the flag is looked at between ticks.
        if (step == "UpdateMission()") GameRunning = 0;
    };
    RunGameFrame();
    EXPECT_EQ(KeepSteps(RecordedSteps, FrameSteps), (STEPS{"ResetEffectLists()", "RunGameTick()"}));
    EXPECT_EQ(ClockReads, 0);
    EXPECT_EQ(RenderedFrames, 0);
}

TEST_F(FrameTest, AGameEndedAfterTheWaitStopsAtTheNextTest) {
    TickCounter = 2;
    ClockNow = TickBaseTime + 100;
    StepAction = [](const std::string& step) {
        // The counter moves on after UpdateMission, so it still reads 2 there in the first tick. A
        // 3 therefore means the second tick, the first one after the wait; five were due, and the
        // other three are dropped.
        if (step == "UpdateMission()" && TickCounter == 3) GameRunning = 0;
    };
    RunGameFrame();
    EXPECT_EQ(CountStep(RecordedSteps, "RunGameTick()"), 2);
    EXPECT_EQ(CountStep(RecordedSteps, "RenderGameFrame()"), 0);
}

TEST_F(FrameTest, AnInactiveApplicationTicksButDrawsNothing) {
    TickCounter = 2;
    AppActive = 0;
    // 40 ms are two ticks: the world keeps moving while the application is in the background, and
    // only the drawing is left out.
    ClockNow = TickBaseTime + 40;
    RunGameFrame();
    EXPECT_EQ(CountStep(RecordedSteps, "RunGameTick()"), 2);
    EXPECT_EQ(CountStep(RecordedSteps, "RenderGameFrame()"), 0);
    EXPECT_EQ(RenderedFrames, 0);
}

TEST_F(FrameTest, TheDirectorsFastModeRunsFiveTimesTheDueTicks) {
    const struct {
        uint32_t mode;
        DWORD elapsed;
        int ticks;
    } cases[] = {{0, 40, 2}, {6, 40, 10}, {6, 1000, 50}, {5, 40, 2}};
    SetReplayLength(1000);  // the fast mode stops at the replay's end
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        DirectorState.words[DIRECTOR_MODE_WORD] = c.mode;
        TickCounter = 2;
        // Measured from TickBaseTime, because the case before has already moved the base on.
        ClockNow = TickBaseTime + c.elapsed;
        RecordedSteps.clear();
        RunGameFrame();
        EXPECT_EQ(CountStep(RecordedSteps, "RunGameTick()"), c.ticks);
    }
}

TEST_F(FrameTest, TheCitysTrackRestartsOnceItHasStopped) {
    const struct {
        uint32_t music;
        int32_t playing, paused;
        int restarts;
    } cases[] = {{1, 0, 0, 1}, {0, 0, 0, 0}, {1, 1, 0, 0}, {1, 0, 1, 0}};
    CurrentCity = 3;
    for (const auto& c : cases) {
        CdMusicEnabled = c.music;
        CDPlaying = c.playing;
        GamePaused = PauseRequest = c.paused;
        TickCounter = 2;
        // 20 ms give the frame a single tick, so a restart can be counted only once.
        ClockNow = TickBaseTime + 20;
        RecordedSteps.clear();
        RunGameFrame();
        EXPECT_EQ(CountStep(RecordedSteps, "PlayCDTrack(CurrentCity + CD_TRACK_OF_CITY)"), c.restarts);
    }
    CdMusicEnabled = 0;
    CDPlaying = 0;
    CurrentCity = 0;
}

TEST_F(FrameTest, TheWorldStandsStillForTheFlyByAndMovesOnTheTickAfterItEnds) {
    FlyByActive = 1;
    // TickCounter starts at 0 here, so this first frame is the warm-up, which moves the world in
    // spite of the fly-by.
    RunGameFrame();
    EXPECT_EQ(TickCounter, 2u) << "the warm-up passes move the world even during the fly-by";
    EXPECT_EQ(CountStep(RecordedSteps, "UpdateMission()"), 2);
    for (int frame = 0; frame < 3; frame++) {
        ClockNow = TickBaseTime + 40;
        RecordedSteps.clear();
        RunGameFrame();
        EXPECT_EQ(TickCounter, 2u);
        EXPECT_EQ(CountStep(RecordedSteps, "UpdateMission()"), 0);
        EXPECT_EQ(CountStep(RecordedSteps, "StepCarPhysics()"), 0);
        EXPECT_EQ(CountStep(RecordedSteps, "DrawCinematicOverlay()"), 1);
        EXPECT_EQ(CountStep(RecordedSteps, "DrawHud()"), 0);
    }
    FlyByDone = 1;
    // One tick is due, and the counter goes from 2 to 3: the same tick that sees FlyByDone ends
    // the fly-by and moves the world.
    ClockNow = TickBaseTime + 20;
    RunGameFrame();
    EXPECT_EQ(TickCounter, 3u);
    EXPECT_EQ(FlyByActive, 0);
}

// ---- The drawing --------------------------------------------------------------------------

TEST_F(FrameTest, TheFullScreenMapHidesTheWorldAndTheDebugLines) {
    FullscreenMapShown = 1;
    GamePaused = 1;
    RenderGameFrame();
    // Compared with the whole list and not a filtered one, so any world, HUD or debug step that is
    // still drawn makes this fail.
    EXPECT_EQ(RecordedSteps, (STEPS{"ClearScreen()", "DrawPauseMenu()", "SwapScreen()"}));
    FullscreenMapShown = 0;
}

TEST_F(FrameTest, FogIsOffForOneFrameWhenTheOptionIsOff) {
    FogEnabled = 0;
    FogOn = 1;
    // FogOn is looked at while the sky is drawn, since the frame puts the flag back before it
    // returns.
    StepAction = [](const std::string& step) {
        if (step == "DrawSky()") {
            EXPECT_EQ(FogOn, 0);
        }
    };
    RenderGameFrame();
    EXPECT_EQ(FogOn, 1);
    EXPECT_EQ(CountStep(RecordedSteps, "SetTableFog(false)"), 0);
    FogEnabled = 1;
    RecordedSteps.clear();
    // Translucency is likewise off only while the deferred models are drawn and is put back to 1
    // by the end of the frame.
    StepAction = [](const std::string& step) {
        if (step == "DrawDeferredModels()") {
            EXPECT_EQ(TranslucencyEnabled, 0u);
        }
    };
    TranslucencyEnabled = 1;
    RenderGameFrame();
    EXPECT_EQ(TranslucencyEnabled, 1u);
    // The player's skid marks are drawn between switching the table fog off and on again. A second
    // such pair follows the sky, and the frame ends with the fog on.
    EXPECT_EQ(KeepSteps(RecordedSteps, {"SetTableFog(false)", "SetTableFog(true)", "DrawPlayerSkids()", "DrawSky()"}),
              (STEPS{"SetTableFog(false)", "DrawPlayerSkids()", "SetTableFog(true)", "DrawSky()", "SetTableFog(false)",
                     "SetTableFog(true)"}));
    FogOn = 0;
}

// ---- The keys -----------------------------------------------------------------------------

class KeysTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // Slot n gets key code 100 + n. The codes are all different, so Hold presses one action at
        // a time, and none of them is code 1, which the pause key test uses.
        for (int slot = 0; slot < KEY_BINDING_SLOTS; slot++) KEY_BINDINGS[slot] = uint8_t(100 + slot);
        ClearKeys();
        // The tests change the distances and GameTest does not know them, so the values found here
        // are put back in TearDown.
        keptDraw = DrawDistance;
        keptMirror = MirrorDistance;
    }
    void TearDown() override {
        ClearKeys();
        DrawDistance = keptDraw;
        MirrorDistance = keptMirror;
        CameraMode = CAMERA_CHASE;
        LookAngle = 0;
        GameTest::TearDown();
    }
    // Both arrays are cleared: a key counts as newly pressed by comparing this tick's state with
    // the one before.
    static void ClearKeys() {
        for (uint8_t& key : KeyState) key = 0;
        for (uint8_t& key : PrevKeyState) key = 0;
    }
    // The top bit marks a key as down, as in DirectInput's keyboard state.
    static void Hold(int slot) { KeyState[KEY_BINDINGS[slot]] = 0x80; }
    float keptDraw = 0, keptMirror = 0;
};

TEST_F(KeysTest, HeldDistanceKeysStepEveryTickWithinTheirRanges) {
    const struct {
        int slot;
        float draw, mirror;
        float drawAfter, mirrorAfter;
    } cases[] = {
        {0, 18000, 30000, 15000, 30000},
        {1, 42000, 30000, 45000, 30000},
        {1, 36000, 30000, 45000, 30000},
        {2, 30000, 21000, 30000, 15000},
        {3, 30000, 36000, 30000, 42000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slot);
        ClearKeys();
        DrawDistance = c.draw;
        MirrorDistance = c.mirror;
        DetailPreset = 1;
        Hold(c.slot);
        // Ten ticks are enough to reach the end of the range in each case, so the later ones show
        // that the value stays there: 15000 to 45000 for drawing, 15000 to 42000 for the mirror.
        for (int tick = 0; tick < 10; tick++) HandleSystemKeys();
        EXPECT_EQ(DrawDistance, c.drawAfter);
        EXPECT_EQ(MirrorDistance, c.mirrorAfter);
        EXPECT_EQ(DetailPreset, 4u) << "a changed distance makes the detail custom";
    }
}

TEST_F(KeysTest, ThePauseKeyWorksOnlyWhilePlayingWithoutTheDirector) {
    const struct {
        int32_t paused;
        uint32_t director;
        int32_t request;
    } cases[] = {{0, 0, 1}, {1, 0, 0}, {0, 6, 0}};
    for (const auto& c : cases) {
        GamePaused = c.paused;
        PauseRequest = 0;
        DirectorState.words[DIRECTOR_MODE_WORD] = c.director;
        // Code 1 is Escape in DirectInput. It is read directly and not through KEY_BINDINGS, so
        // the player cannot move it to another key.
        KeyState[1] = 0x80;
        PrevKeyState[1] = 0;
        HandleSystemKeys();
        EXPECT_EQ(PauseRequest, c.request) << c.paused << " " << c.director;
    }
}

TEST_F(KeysTest, TheCameraKeyCyclesChaseInCarAndBumper) {
    const struct {
        uint8_t from, to;
    } cases[] = {{CAMERA_CHASE, CAMERA_IN_CAR}, {CAMERA_IN_CAR, CAMERA_BUMPER}, {CAMERA_BUMPER, CAMERA_CHASE}, {6, CAMERA_CHASE}};
    for (const auto& c : cases) {
        ClearKeys();
        CameraMode = c.from;
        ChaseCameraYawOffset = 100;
        InCarCameraCar = 9;
        Hold(16);
        HandleCameraKeys();
        EXPECT_EQ(CameraMode, c.to) << int(c.from);
        // Coming back to the chase camera sets its yaw to 2048, half of the 4096 circle; the other
        // modes leave the yaw at 100. InCarCameraCar works the other way round: it is set to 0 for
        // the two views from the car and left at 9 for chase.
        EXPECT_EQ(ChaseCameraYawOffset, c.to == CAMERA_CHASE ? 2048 : 100);
        EXPECT_EQ(InCarCameraCar, c.to == CAMERA_CHASE ? 9 : 0);
    }
}

TEST_F(KeysTest, LookingBackKeepsTheSideOfTheLastLook) {
    Hold(11);
    HandleCameraKeys();
    // The angle has 16 fraction bits and 4096 to the circle, so 1024 << 16 is a quarter turn.
    EXPECT_EQ(LookAngle, 1024 << 16);
    ClearKeys();
    Hold(13);
    HandleCameraKeys();
    // Plus and minus 2048 point the same way. The sign follows the side looked at last, so the
    // view goes on turning in that direction instead of swinging back across the front.
    EXPECT_EQ(LookAngle, 2048 << 16);
    ClearKeys();
    HandleCameraKeys();
    EXPECT_EQ(LookAngle, 0);
    Hold(12);
    HandleCameraKeys();
    // The minus stands outside the shift because shifting a negative number left was undefined
    // before C++20.
    EXPECT_EQ(LookAngle, -(1024 << 16));
    ClearKeys();
    Hold(13);
    HandleCameraKeys();
    EXPECT_EQ(LookAngle, -(2048 << 16));
}

TEST_F(KeysTest, TheFixedCameraKeyPlacesTheCameraThenTogglesItsZoom) {
    CameraPosition = VECTOR{1, 2, 3, 0};
    CameraZoomEnabled = 1;
    Hold(17);
    HandleCameraKeys();
    EXPECT_EQ(CameraMode, CAMERA_FIXED_LOOKING);
    EXPECT_EQ(CameraZoomEnabled, 0);
    EXPECT_EQ(FixedCameraPosition.y, 2.0f);
    // The camera is already in the fixed mode, so the same key now only toggles the zoom; the
    // first press had placed the camera and switched the zoom off.
    HandleCameraKeys();
    EXPECT_EQ(CameraZoomEnabled, 1);
    CameraZoomEnabled = 0;
}

}  // namespace
