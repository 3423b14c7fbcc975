// What the pause-menu tests share: a game in progress, a keyboard the test presses tick by tick,
// and the pause state cleared around each test.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

#include "frontend/config.h"
#include "frontend/gameselect.h"
#include "frontend/gvars.h"
#include "frontend/rungame.h"
#include "interface/Director.h"
#include "interface/pause.h"
#include "missions/MScript.h"
#include "missions/modes.h"
#include "platform/game_fixture.h"
#include "platform/gamestart.h"
#include "platform/input.h"
#include "platform/startup.h"

constexpr uint8_t KEY_ESCAPE = 0x01;
constexpr uint8_t KEY_BACKSPACE = 0x0e;
constexpr uint8_t KEY_RETURN = 0x1c;
constexpr uint8_t KEY_LSHIFT = 0x2a;
constexpr uint8_t KEY_UP = 0xc8;
constexpr uint8_t KEY_LEFT = 0xcb;
constexpr uint8_t KEY_RIGHT = 0xcd;
constexpr uint8_t KEY_DOWN = 0xd0;

// Drives the pause code without the game loop: a test sets the game's globals, calls Open or
// OpenAndWait, then feeds keys through Tick and Hit and reads the globals back. That state
// outlives a test, so it is cleared both before and after each one.
class PauseTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        std::memset(KeyState, 0, sizeof KeyState);
        std::memset(PrevKeyState, 0, sizeof PrevKeyState);
        ResetPause();
        GameSelection = GAME_SELECTION{};
        GameMode = 0;
        GameExitCode = EXIT_QUIT;
        UseFrontEnd = 0;
        CurrentCity = 0;
        MissionNumber = 1;
        InterviewActive = 0;
        DemoMission = 0;
        WatchingSavedReplay = 0;
        NextTrainingScript = -1;
        DemoScript = NextScript = TryItScript = -1;
        OfferHighScore = 0;
        SavedMissionState = MISSION_STATE{};
        SavedGameSelection = GAME_SELECTION{};
    }
    void TearDown() override {
        ResetPause();
        std::memset(KeyState, 0, sizeof KeyState);
        std::memset(PrevKeyState, 0, sizeof PrevKeyState);
        GameSelection = GAME_SELECTION{};
        MissionState = MISSION_STATE{};
        GameMode = 0;
        DemoMission = 0;
        InterviewActive = 0;
        WatchingSavedReplay = 0;
        CurrentCity = 0;
        GameTest::TearDown();
    }
    static void ResetPause() {
        GamePaused = PauseRequest = PauseRequestRepeated = 0;
        PauseMenu = PauseParentMenu = PauseMessageReturnMenu = nullptr;
        // Items are counted from 1; record 0 of a page is not one the cursor stops on.
        PauseMenuIndex = 1;
        PauseMessageShown = PauseEndMenu = PauseInputLock = 0;
        HideViewReplayItem = HideMapItem = FullscreenMapShown = 0;
        SlotNameEntry = SlotNameEntrySlot = SlotNameLength = 0;
        SliderRepeatTicks = 0;
        SliderRepeatDelay = 40;
    }
    // The menu's part of one paused tick, with these keys down; a key down in the tick before is
    // not hit again.
    static void Tick(std::initializer_list<uint8_t> held = {}) {
        // The copy must come before the clear. A key down in both tables counts as held, so in the
        // other order a held key would look newly hit in each tick.
        std::memcpy(PrevKeyState, KeyState, sizeof KeyState);
        std::memset(KeyState, 0, sizeof KeyState);
        for (uint8_t key : held) KeyState[key] = 0x80;
        HandlePauseMenu();
        // Runs after the menu, so a choice made in this tick can already end the pause in the same
        // tick.
        UpdatePauseState();
    }
    // Takes two ticks, press and release. The empty second tick lets the same key count as a new
    // hit next time.
    static void Hit(uint8_t key) {
        Tick({key});
        Tick();
    }
    static void Open() {
        RequestPause(1);
        UpdatePauseState();
    }
    // Escape does not resume while the input lock counts down, so tests that go on to use the menu
    // spend the lock here on empty ticks.
    static void OpenAndWait() {
        Open();
        for (int tick = 0; tick < PAUSE_INPUT_LOCK_TICKS; tick++) Tick();
    }
    // Call it before Open, which chooses the page from these two values.
    static void SetResult(int32_t objective, uint32_t type) {
        MissionState.Objective = objective;
        GameSelection.type = type;
    }
};
