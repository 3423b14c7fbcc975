// The loop over games acting on the way each game ended, with the level file stood in for and
// the end of each game chosen by the test.
#include <gtest/gtest.h>

#include <deque>

#include "Engine/3dfx/screen.h"
#include "frontend/rungame.h"
#include "platform/game_fixture.h"
#include "platform/gamestart.h"
#include "platform/text.h"
#include "world/level.h"
#include "world/weather.h"

namespace {

int LoadNoLevel() { return 1; }
int FailLevelLoad() { return 0; }

// Each game takes the next exit code and, if given, a next training script; the test records
// the mission and mode every game starts with.
struct GAME_END {
    int32_t exitCode;
    int32_t nextTraining = -1;
};
std::deque<GAME_END> Ends;
std::vector<std::pair<int32_t, int32_t>> Started;  // {MissionNumber, GameMode}

void EndEachGame(const std::string& step) {
    if (step == "LoadMission(MissionNumber)") Started.push_back({MissionNumber, GameMode});
    if (step != "InitGameSounds()" || Ends.empty()) return;
    GameExitCode = Ends.front().exitCode;
    if (Ends.front().nextTraining != -1) NextTrainingScript = Ends.front().nextTraining;
    Ends.pop_front();
    OptionToggles.CheatFastCar = 1;
    OptionToggles.CarChoice = 9;
    GameRunning = 0;
}

class RunGameTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        LevelLoader = LoadNoLevel;
        StepAction = EndEachGame;
        Ends.clear();
        Started.clear();
        MissionNumber = 46;
        CurrentCity = 0;
        OptionToggles = {3, 0, 1, 0, 0, 0, 0};
        ClockStep = 1;
    }
    void TearDown() override {
        LevelLoader = LoadLevel;
        LevelLoading = 0;
        GameMode = 0;
        OptionToggles = {};
        GameTest::TearDown();
    }
    // The display of "config.dat" is the screen's, so the loop opens no other mode.
    void Run(int watchReplay) {
        ReadConfig();
        WriteConfig();
        DisplayWidth = ScreenWidth;
        DisplayHeight = ScreenHeight;
        RunGame(watchReplay);
    }
    std::string Log() { return ReadBytes("debug.log"); }
};

using STARTS = std::vector<std::pair<int32_t, int32_t>>;

TEST_F(RunGameTest, ARestartPlaysTheSameMissionAgainAsANewGameEvenFromAReplay) {
    Ends = {{EXIT_RESTART}, {EXIT_QUIT}};
    Run(1);
    EXPECT_EQ(Started, (STARTS{{46, GAME_MODE_WATCHING}, {46, 0}}));
    EXPECT_EQ(GameMode, EXIT_QUIT) << "the last exit code stays for the ladder";
}

TEST_F(RunGameTest, TheNextTrainingScriptIsPlayedOrItsAbsenceLogged) {
    Ends = {{EXIT_NEXT_TRAINING, 201}, {EXIT_NEXT_TRAINING}, {EXIT_QUIT}};
    Run(0);
    EXPECT_EQ(Started, (STARTS{{46, 0}, {201, 0}, {201, 0}}));

    Ends = {{EXIT_NEXT_TRAINING}, {EXIT_QUIT}};
    Started.clear();
    Run(0);
    EXPECT_EQ(Started.size(), 1u) << "every run of games starts without a next script";
    EXPECT_NE(Log().find("ERROR: Missing training script number\n"), std::string::npos);
}

TEST_F(RunGameTest, AReplayThatCannotBeSavedEndsTheRun) {
    // A file where the slots' folder belongs: the temporary slot cannot be written.
    WriteBytes("SAVES", "not a folder");
    for (int32_t code : {EXIT_WATCH_REPLAY, EXIT_DIRECTOR}) {
        Ends = {{code}, {EXIT_QUIT}};
        Started.clear();
        std::remove("debug.log");
        Run(0);
        EXPECT_EQ(Started.size(), 1u) << code;
        EXPECT_NE(Log().find("ERROR: Can't save replay\n"), std::string::npos) << code;
        EXPECT_EQ(GameMode, code);
    }
}

TEST_F(RunGameTest, ContinueAndQuitEndTheRunAndTheTogglesComeBack) {
    for (int32_t code : {EXIT_CONTINUE, EXIT_QUIT}) {
        Ends = {{code}, {EXIT_QUIT}};
        Started.clear();
        Raining = Night = 1;
        Run(0);
        EXPECT_EQ(Started.size(), 1u) << code;
        EXPECT_EQ(OptionToggles.CarChoice, 3) << "the games changed it; the run puts it back";
        EXPECT_EQ(OptionToggles.CheatFastCar, 0);
        EXPECT_EQ(OptionToggles.CheatNoFelony, 1);
        EXPECT_EQ(Raining, 0);
        EXPECT_EQ(Night, 0);
        EXPECT_EQ(WatchingReplay, 0);
    }
}

TEST_F(RunGameTest, AGameThatCannotStartIsReleasedAndPlayGoesBackToTheMenus) {
    LevelLoader = FailLevelLoad;
    // Even a start that asked for a restart before it failed is not tried again.
    StepAction = [](const std::string& step) {
        EndEachGame(step);
        if (step == "LoadMission(MissionNumber)") GameExitCode = EXIT_RESTART;
    };
    Run(0);
    EXPECT_EQ(Started.size(), 1u);
    const std::string log = Log();
    const size_t ended = log.find("EndGame: ");
    const size_t back = log.find("RunGame: the game did not start; back to the menus\n");
    ASSERT_NE(ended, std::string::npos) << log;
    ASSERT_NE(back, std::string::npos) << log;
    EXPECT_LT(ended, back);
    EXPECT_EQ(GameRunning, 0);
}

}  // namespace
