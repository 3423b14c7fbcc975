// What the game-loop and game-start tests share: the calls the loop makes, seen through its step
// watcher, and a millisecond clock the test drives.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "frontend/config.h"
#include "frontend/gvars.h"
#include "host/winmm.h"
#include "interface/Director.h"
#include "interface/pause.h"
#include "interface/replays.h"
#include "missions/MScript.h"
#include "platform/debug.h"
#include "platform/gameloop.h"
#include "platform/maths.h"
#include "platform/gamesteps.h"
#include "platform/startup.h"
#include "support/testdir.h"
#include "vehicles/cameras.h"
#include "vehicles/cars.h"

using STEPS = std::vector<std::string>;

inline STEPS RecordedSteps;
// Runs when a step is about to be called: a test stands in here for what a subsystem would do
// at that point of the order.
inline void (*StepAction)(const std::string& step);

inline void RecordStep(const char* step) {
    RecordedSteps.push_back(step);
    if (StepAction) StepAction(step);
}

// Each read of the clock moves it on by ClockStep.
inline DWORD ClockNow;
inline DWORD ClockStep;
inline int ClockReads;

inline DWORD ReadTestClock() {
    ClockReads++;
    const DWORD now = ClockNow;
    ClockNow += ClockStep;
    return now;
}

inline STEPS KeepSteps(const STEPS& steps, const std::set<std::string>& wanted) {
    STEPS kept;
    for (const std::string& step : steps)
        if (wanted.count(step)) kept.push_back(step);
    return kept;
}

inline int CountStep(const STEPS& steps, const std::string& wanted) {
    int count = 0;
    for (const std::string& step : steps) count += step == wanted;
    return count;
}

class GameTest : public testing::Test {
protected:
    void SetUp() override {
        RecordedSteps.clear();
        StepAction = nullptr;
        GameStepWatcher = RecordStep;
        FrameClock = ReadTestClock;
        ClockNow = 100000;
        ClockStep = 0;
        ClockReads = 0;
        TickBaseTime = 100000;
        TotalTicks = 0;
        TickCounter = 0;
        RenderedFrames = 0;
        FrameRateSync = 1;
        FrameRateLock = 1;
        FrameRateDivisor = 1;
        GameRunning = 1;
        AppActive = 1;
        GamePaused = 0;
        PauseRequest = 0;
        FlyByActive = 0;
        FlyByDone = 0;
        WarmUpFrame = 0;
        DirectorState = DIRECTOR_STATE{};
        CdMusicEnabled = 0;
        MissionState = MISSION_STATE{};
        PlayerFrozen = 0;
        ReplayMode = 0;
        ProgramExitCode = 0;
        DebugInfoOff = 1;
        Cars[PLAYER_CAR] = CAR_STATE{};
    }
    void TearDown() override {
        RestoreFPU();  // every tick leaves the conversions truncating
        GameStepWatcher = nullptr;
        StepAction = nullptr;
        FrameClock = timeGetTime;
        ProgramExitCode = 0;
        GameRunning = 0;
        GamePaused = 0;
        PauseRequest = 0;
        FlyByActive = 0;
        DirectorState = DIRECTOR_STATE{};
    }
    TestDirectory dir;
};
