// A temporary game directory with mission scripts, and the game state a mission test starts
// from: the per-game reset, the player's car at the origin, nothing paused.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "frontend/config.h"
#include "frontend/gameselect.h"
#include "frontend/gvars.h"
#include "interface/pause.h"
#include "interface/replays.h"
#include "missions/MScript.h"
#include "missions/compiler.h"
#include "missions/interpreter.h"
#include "missions/runtime.h"
#include "missions/variables.h"
#include "support/testdir.h"
#include "vehicles/cars.h"
#include "vehicles/cops.h"
#include "vehicles/script_cars.h"
#include "world/weather.h"

// Runs mission scripts against a freshly reset game. SetUp puts the globals back and makes the
// script folder; Load writes a script there and hands its number to LoadMission, Start adds the
// first UpdateMission, and Tick advances the game from then on. Nearly all the state is in the
// game's own globals, so a test that loads several scripts in a row carries over whatever
// LoadMission does not restore, unless it calls ResetGame in between.
class MissionTest : public testing::Test {
protected:
    static constexpr int TEST_MISSION = 7;

    void SetUp() override {
        ResetGame();
        std::filesystem::create_directories("Scripts/Missions");
    }

    static void ResetGame() {
        GameMode = 0;
        // This runs ahead of the assignments below, so for those globals their values are the ones
        // a test begins with.
        ResetGameState();
        CurrentCity = 0;
        OptionToggles = OPTION_TOGGLES{};
        GameSelection = GAME_SELECTION{};
        GamePaused = 0;
        ReplayMode = 0;
        ChasePlayback = 0;
        PlayerDamage = 0;
        for (CAR_STATE& car : Cars) car = CAR_STATE{};
        PlayerCarType = 0;
        Snowing = 0;
        MStart = MNext = PLAYER_START{};
        UseLastPlayerPosition = 0;
        TickCounter = 0;
        PlayerFrozen = 0;
        ChaseContact = LeadCarLost = ChaseStreamEnded = 0;
        PursuitState = CopsSeePlayer = 0;
        CopsEnabled = 1;
    }

    void TearDown() override { FreeMissionScript(); }

    static void WriteScript(int mission, const std::string& text) {
        WriteBytes("Scripts/Missions/Mission" + std::to_string(mission) + ".dms", text);
    }

    static int Load(const std::string& text, int mission = TEST_MISSION) {
        WriteScript(mission, text);
        return LoadMission(mission);
    }

    // Loaded, with the set-up run that StartGame makes.
    static void Start(const std::string& text) {
        // A failed ASSERT returns from Start alone: the update is skipped, but the calling test
        // goes on to its next line.
        ASSERT_EQ(Load(text), 1) << ReadLog();
        UpdateMission();
    }

    static void Tick(int count = 1) {
        for (int i = 0; i < count; i++) {
            UpdateMission();
            // Raised after the update, so the first Tick still runs with the counter value that
            // Start's own update saw.
            TickCounter++;
        }
    }

    static std::string ReadLog() { return ReadBytes("debug.log"); }

    // The newline ties the match to the end of a logged line but not to its beginning.
    static bool IsLogged(const std::string& line) { return ReadLog().find(line + "\n") != std::string::npos; }

    static std::string MakeFailedLine(const char* error, int line) {
        return std::string("FAILED: CompileMissionScript - ") + error + ", Line: " + std::to_string(line);
    }

    static int32_t& GetVariable(const char* name) { return *MissionVariables[FindMissionVariable(name)].bound; }

    static std::string GetText(const char* name) {
        const char* text = GetStringVariable(name);
        return text ? text : "(none)";
    }

    static std::vector<int32_t> GetWords(int instruction, int count) {
        std::vector<int32_t> words;
        for (int i = 0; i < count; i++) words.push_back(GetInstructionWord(MissionProgram[instruction], i));
        return words;
    }

    static void PlacePlayer(int32_t x, int32_t z) {
        Cars[PLAYER_CAR].position[0] = x;
        Cars[PLAYER_CAR].position[2] = z;
    }

    TestDirectory dir;
};
