// The pause menu driven tick by tick with key hits: opening and leaving, the page chosen by the
// game's type and result, moving round a page, and how each choice ends the game.
#include <string>

#include "interface/Director.h"
#include "interface/pause_fixture.h"
#include "platform/general.h"
#include "support/testdir.h"

namespace {

// Finds a page by its address, not its contents, so that a failed check prints a readable name
// instead of a pointer. No page gives "none"; a pointer that is not in the table gives "unknown".
std::string PageName(const PAUSE_MENU_ITEM* page) {
    const struct {
        const PAUSE_MENU_ITEM* page;
        const char* name;
    } names[] = {
        {PausePageGame, "game"},           {PausePageShort, "short"},         {PausePageTraining, "training"},
        {PausePageInterview, "interview"}, {PausePagePassed, "passed"},       {PausePageFailed, "failed"},
        {PausePageFailedGoOn, "failed, go on"}, {PausePageOver, "over"},      {PausePageOverScore, "over, score"},
        {PausePageOverShort, "over, short"}, {PausePageTrainingEndA, "training end A"},
        {PausePageTrainingEndB, "training end B"}, {PausePageTrainingEndC, "training end C"},
        {PausePageTrainingEndD, "training end D"}, {PausePageSavedReplay, "saved replay"},
        {PausePageConfirm, "confirm"},     {PausePageMessage, "message"},     {PausePageSlots, "slots"},
        {PausePageSound, "sound"},         {PausePageDisplay, "display"},     {nullptr, "none"},
    };
    for (const auto& n : names)
        if (n.page == page) return n.name;
    return "unknown";
}

// Most tests here set up a game, open the pause and wait out the lock, then check the page, the
// cursor and the exit code after each hit. Some place PauseMenu or PauseMenuIndex by hand to start
// from an item without walking to it.
class PauseMenuTest : public PauseTest {
protected:
    // Up from continue wraps to quit; Return asks; the question starts on "no".
    static void ChooseQuitFromTheGamePage() {
        // Needs the game page with the cursor on item 1 and the input lock spent. It stops at the
        // question without answering it, so the game is still running afterwards.
        Hit(KEY_UP);
        Hit(KEY_RETURN);
    }
};

// RequestPause only records what is wanted; UpdatePauseState carries it out. Both directions are
// checked between the two calls, where GamePaused must still have its old value.
TEST_F(PauseMenuTest, ThePauseIsEnteredAndLeftOnlyAtTheEndOfATick) {
    RequestPause(1);
    EXPECT_EQ(GamePaused, 0) << "asking does not pause";
    UpdatePauseState();
    EXPECT_EQ(GamePaused, 1);
    EXPECT_EQ(MenuInputMode, 1);
    EXPECT_EQ(PageName(PauseMenu), "game");
    EXPECT_EQ(PauseMenuIndex, 1) << "continue";
    EXPECT_EQ(PauseInputLock, PAUSE_INPUT_LOCK_TICKS);
    RequestPause(0);
    EXPECT_EQ(GamePaused, 1);
    UpdatePauseState();
    EXPECT_EQ(GamePaused, 0);
    EXPECT_EQ(MenuInputMode, 0);
    EXPECT_EQ(PauseMenu, nullptr);
}

TEST_F(PauseMenuTest, EscapeResumesOnlyAfterTheInputLock) {
    Open();
    for (int tick = 0; tick < PAUSE_INPUT_LOCK_TICKS; tick++) {
        // Escape goes down on even ticks and up on odd ones, so each press is a fresh hit. Held
        // throughout, it would count as a hit just once and prove little about the rest of the
        // lock.
        if (tick % 2 == 0)
            Tick({KEY_ESCAPE});
        else
            Tick();
        ASSERT_EQ(GamePaused, 1) << "tick " << tick;
    }
    EXPECT_EQ(PauseInputLock, 0);
    Hit(KEY_ESCAPE);
    EXPECT_EQ(GamePaused, 0);
    EXPECT_EQ(GameRunning, 1);
}

TEST_F(PauseMenuTest, TheSimulationStandsStillWhilePausedAndContinueLetsItRunOn) {
    TickCounter = 10;  // past the warm-up, when the keys are read
    KeyState[KEY_ESCAPE] = 0x80;
    // This test goes through the whole game tick instead of Tick, so it has to keep KeyState and
    // PrevKeyState in step itself.
    RunGameTick();
    EXPECT_EQ(TickCounter, 11u) << "the tick that asked for the pause ran in full";
    EXPECT_EQ(GamePaused, 1);
    KeyState[KEY_ESCAPE] = 0;
    for (int tick = 0; tick < 12; tick++) {
        // The recorded steps are cleared in each round, so the counts below are for one tick: the
        // menu ran once and the mission not at all.
        RecordedSteps.clear();
        std::memcpy(PrevKeyState, KeyState, sizeof KeyState);
        RunGameTick();
        EXPECT_EQ(CountStep(RecordedSteps, "UpdateMission()"), 0);
        EXPECT_EQ(CountStep(RecordedSteps, "HandlePauseMenu()"), 1);
    }
    EXPECT_EQ(TickCounter, 11u) << "paused ticks do not count";
    std::memset(PrevKeyState, 0, sizeof PrevKeyState);
    KeyState[KEY_RETURN] = 0x80;  // continue
    RunGameTick();
    // The tick that takes Return began paused and skips the simulation, so the counter stays at
    // 11. The first full tick after it brings the counter to 12.
    EXPECT_EQ(GamePaused, 0) << "the choice takes effect at the end of its tick";
    EXPECT_EQ(TickCounter, 11u);
    // Return is still down in KeyState. Copying it to the previous tick makes it a held key, not a
    // second hit, when the game runs on.
    std::memcpy(PrevKeyState, KeyState, sizeof KeyState);
    RunGameTick();
    EXPECT_EQ(TickCounter, 12u);
}

// One game situation and what opening the pause must give: the page, the value of PauseEndMenu and
// whether the log reports an invalid game type.
struct PAGE_CASE {
    int32_t objective;
    uint32_t type;
    const char* page;
    int32_t endPage;
    bool logsDefault;
};

TEST_F(PauseMenuTest, ThePageFollowsTheGameTypeAndTheResult) {
    // The same type can lead to different pages. Laps gives "short" while running, "over, short"
    // when failed and "over" when ended. Types without a page of their own, such as 12 and 13,
    // fall back to "game" or "over" and log a line.
    const PAGE_CASE cases[] = {
        {0, 0, "game", 0, false},
        {0, 2, "game", 0, false},
        {0, GAME_TYPE_LAPS, "short", 0, false},
        {0, GAME_TYPE_BEST_LAP, "short", 0, false},
        {0, GAME_TYPE_TRAINING, "training", 0, false},
        {0, 12, "game", 0, true},
        {OBJECTIVE_FAILED, 0, "over", 1, false},
        {OBJECTIVE_FAILED, 2, "over", 1, false},
        {OBJECTIVE_FAILED, GAME_TYPE_LAPS, "over, short", 1, false},
        {OBJECTIVE_FAILED, GAME_TYPE_CAREER, "failed", 1, false},
        {OBJECTIVE_FAILED, 13, "over", 1, true},
        {OBJECTIVE_ENDED, 0, "passed", 1, false},
        {OBJECTIVE_ENDED, GAME_TYPE_CAREER, "passed", 1, false},
        {OBJECTIVE_ENDED, GAME_TYPE_LAPS, "over", 1, false},
        {OBJECTIVE_ENDED, GAME_TYPE_FREE_DRIVE, "over", 1, true},
        {OBJECTIVE_ENDED, 4, "over", 1, false},
        {OBJECTIVE_ENDED, 12, "over", 1, true},
        {OBJECTIVE_RACE_COMPLETE, GAME_TYPE_BEST_LAP, "over", 1, false},
        // The timed games' failure is their end; their result places in the empty tables.
        {OBJECTIVE_FAILED, 1, "over, score", 1, false},
        {OBJECTIVE_FAILED, GAME_TYPE_NO_DAMAGE, "over, score", 1, false},
    };
    for (const PAGE_CASE& c : cases) {
        SCOPED_TRACE(std::to_string(c.objective) + " type " + std::to_string(c.type));
        ResetPause();
        // A line logged by an earlier case must not be found in this one, so each case has its own
        // directory and starts the log at position 0.
        TestDirectory logDir;
        LogFilePosition = 0;
        SetResult(c.objective, c.type);
        Open();
        EXPECT_EQ(PageName(PauseMenu), c.page);
        EXPECT_EQ(PauseEndMenu, c.endPage);
        const bool logged = ReadBytes("debug.log").find("Pause: Invalid game type, defaulting...\n") != std::string::npos;
        EXPECT_EQ(logged, c.logsDefault);
    }
}

TEST_F(PauseMenuTest, ACareerFailureThatTheMissionAllowsOffersToGoOn) {
    SetResult(OBJECTIVE_FAILED, GAME_TYPE_CAREER);
    // The same failed career game without this flag gives the page "failed", as the table in the
    // test above shows.
    MissionState.CanBeFailed = 1;
    Open();
    EXPECT_EQ(PageName(PauseMenu), "failed, go on");
}

TEST_F(PauseMenuTest, APassedCareerMissionKeepsThePlayersCarForTheNext) {
    SetResult(OBJECTIVE_ENDED, GAME_TYPE_CAREER);
    PlayerSnapshot = PLAYER_START{1.0f, 2.0f, 3.0f, {}, 40, 2, 1024};
    // Cleared first, so the damage of 40 and the heading of 1024 found below can only have come
    // from the snapshot when the pause opened.
    MNext = PLAYER_START{};
    Open();
    EXPECT_EQ(MNext.totalDamage, 40);
    EXPECT_EQ(MNext.heading, 1024);
}

TEST_F(PauseMenuTest, ATimedGameThatRanOutRecordsItsTimeAndShowsTheEndOfAnEndedGame) {
    SetResult(OBJECTIVE_FAILED, 3);
    MissionTimer = MISSION_TIMER{};
    // Fills the timer with a pattern that is not zero, so the byte comparison below shows that the
    // whole timer was copied into the result, not that both were blank.
    std::memset(&MissionTimer, 7, sizeof MissionTimer);
    Open();
    // Opening the pause changes the game itself here: the failed objective becomes an ended one
    // before the page is chosen.
    EXPECT_EQ(MissionState.Objective, OBJECTIVE_ENDED);
    EXPECT_EQ(GameSelection.resultValid, 1u);
    EXPECT_EQ(std::memcmp(&GameSelection.resultTime, &MissionTimer, sizeof MissionTimer), 0);
    EXPECT_EQ(PageName(PauseMenu), "over, score") << "the valid result places in the empty table";
    EXPECT_EQ(PauseEndMenu, 1);
    // PauseTest does not clear MissionTimer, so the pattern is taken out here before another test
    // can see it.
    MissionTimer = MISSION_TIMER{};
}

// Two questions choose the training end page: whether the mission is the demo script, and whether
// there is a next script. Mission 5 with demo 5 gives A without a next script and B with one; with
// demo 6 it gives C and D.
TEST_F(PauseMenuTest, TrainingInterviewAndSavedReplayPages) {
    const struct {
        int32_t objective;
        int32_t mission, demoScript, nextScript;
        int32_t interview, demoMission, savedReplay;
        uint32_t type;
        const char* page;
    } cases[] = {
        {OBJECTIVE_ENDED, 5, 5, -1, 0, 0, 0, GAME_TYPE_TRAINING, "training end A"},
        {OBJECTIVE_ENDED, 5, 5, 7, 0, 0, 0, GAME_TYPE_TRAINING, "training end B"},
        {OBJECTIVE_FAILED, 5, 6, -1, 0, 0, 0, GAME_TYPE_TRAINING, "training end C"},
        {OBJECTIVE_ENDED, 5, 6, 7, 0, 0, 0, GAME_TYPE_TRAINING, "training end D"},
        {0, 0, -1, -1, 1, 0, 0, 0, "interview"},
        {0, 201, -1, -1, 1, 0, 0, 0, "game"},
        {0, 0, -1, -1, 1, 1, 0, 0, "game"},
        {OBJECTIVE_ENDED, 3, -1, -1, 0, 0, 1, 0, "saved replay"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        ResetPause();
        SetResult(c.objective, c.type);
        // All the globals that the table varies are written for each case, so none is carried over
        // from the case before.
        MissionNumber = c.mission;
        DemoScript = c.demoScript;
        NextScript = c.nextScript;
        InterviewActive = c.interview;
        DemoMission = c.demoMission;
        WatchingSavedReplay = c.savedReplay;
        Open();
        EXPECT_EQ(PageName(PauseMenu), c.page);
    }
}

// A second request while already paused chooses the page again. The cursor had moved to item 2 and
// must return to 1, since its old place means nothing on the new page.
TEST_F(PauseMenuTest, AMissionThatEndsWhileThePauseIsOpenSwitchesToItsEndPage) {
    OpenAndWait();
    Hit(KEY_DOWN);
    ASSERT_EQ(PageName(PauseMenu), "game");
    SetResult(OBJECTIVE_ENDED, GAME_TYPE_CAREER);
    RequestPause(1);  // the end countdown runs out
    UpdatePauseState();
    EXPECT_EQ(PageName(PauseMenu), "passed");
    EXPECT_EQ(PauseMenuIndex, 1);
}

TEST_F(PauseMenuTest, UpAndDownRunRoundThePage) {
    OpenAndWait();
    Hit(KEY_UP);
    // The page has eight items, 1 to 8, so Up from 1 lands on 8 and Down from 8 on 1.
    EXPECT_EQ(PauseMenuIndex, 8) << "from the first item up to the last";
    Hit(KEY_DOWN);
    EXPECT_EQ(PauseMenuIndex, 1) << "and down again to the first";
    Hit(KEY_LEFT);
    Hit(KEY_RIGHT);
    EXPECT_EQ(PauseMenuIndex, 1) << "left and right stay";
    for (int step = 0; step < 3; step++) Hit(KEY_DOWN);
    EXPECT_EQ(PauseMenuIndex, 4);
}

TEST_F(PauseMenuTest, GreyedItemsArePassedOver) {
    // City 6 greys the map, item 7, and game mode 5 greys the view-replay item, 6. With both
    // greyed, Down from 5 must pass two items in one hit and land on 8, and Up from 8 must come
    // back to 5.
    const struct {
        int32_t city, gameMode;
        int32_t from;
        uint8_t key;
        int32_t to;
    } cases[] = {
        {6, 0, 6, KEY_DOWN, 8},  // the map
        {6, 0, 8, KEY_UP, 6},
        {0, 5, 5, KEY_DOWN, 7},  // the view-replay item in the director's replay
        {0, 5, 7, KEY_UP, 5},
        {6, 5, 5, KEY_DOWN, 8},  // both
        {6, 5, 8, KEY_UP, 5},
        {0, 0, 5, KEY_DOWN, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.city) + " " + std::to_string(c.gameMode) + " from " + std::to_string(c.from));
        ResetPause();
        // The city and mode are set before opening, and ResetPause has cleared the hide flags of
        // the last case, so the greying seen is this case's own.
        CurrentCity = c.city;
        GameMode = c.gameMode;
        OpenAndWait();
        PauseMenuIndex = c.from;
        Hit(c.key);
        EXPECT_EQ(PauseMenuIndex, c.to);
    }
}

TEST_F(PauseMenuTest, QuitAsksFirstAndYesEndsTheGame) {
    OpenAndWait();
    ChooseQuitFromTheGamePage();
    ASSERT_EQ(PageName(PauseMenu), "confirm");
    // The question starts on "no", so hitting Return twice by mistake does not end the game. Left
    // is needed to reach "yes".
    EXPECT_EQ(PauseMenuIndex, 2) << "no";
    EXPECT_EQ(GameRunning, 1);
    Hit(KEY_LEFT);
    EXPECT_EQ(PauseMenuIndex, 1) << "yes";
    Hit(KEY_RETURN);
    EXPECT_EQ(GameRunning, 0);
    EXPECT_EQ(GameExitCode, EXIT_QUIT);
    EXPECT_EQ(GamePaused, 0) << "the pause ends with the game";
}

TEST_F(PauseMenuTest, RestartThenNoLeavesTheGameRunningAsItWas) {
    OpenAndWait();
    Hit(KEY_DOWN);
    Hit(KEY_RETURN);
    ASSERT_EQ(PageName(PauseMenu), "confirm");
    // The exit code is already set while the question is open. That is why backing out must put it
    // back, both by "no" and by Escape.
    EXPECT_EQ(GameExitCode, EXIT_RESTART);
    Hit(KEY_RETURN);  // no
    EXPECT_EQ(PageName(PauseMenu), "game");
    EXPECT_EQ(PauseMenuIndex, 2) << "back on restart";
    EXPECT_EQ(GameRunning, 1);
    EXPECT_EQ(GamePaused, 1);
    EXPECT_EQ(GameExitCode, EXIT_QUIT) << "a game that ends some other way later does not restart";
    // The cursor is still on restart, item 2, so a single Return asks the question again.
    Hit(KEY_RETURN);
    Hit(KEY_ESCAPE);  // leaving the question with Escape takes it back too
    EXPECT_EQ(PageName(PauseMenu), "game");
    EXPECT_EQ(GameExitCode, EXIT_QUIT);
}

// On an end page there is no game to resume, so Escape leaves the pause as it is. On the question
// opened from that page it still works as a way back, to item 4 where restart was chosen.
TEST_F(PauseMenuTest, EscapeDoesNothingOnAnEndPageButLeavesItsQuestion) {
    SetResult(OBJECTIVE_FAILED, GAME_TYPE_CAREER);
    OpenAndWait();
    Hit(KEY_ESCAPE);
    EXPECT_EQ(PageName(PauseMenu), "failed");
    EXPECT_EQ(GamePaused, 1);
    Hit(KEY_DOWN);
    Hit(KEY_DOWN);
    Hit(KEY_DOWN);
    Hit(KEY_RETURN);  // restart
    ASSERT_EQ(PageName(PauseMenu), "confirm");
    Hit(KEY_ESCAPE);
    EXPECT_EQ(PageName(PauseMenu), "failed");
    EXPECT_EQ(PauseMenuIndex, 4);
    EXPECT_EQ(GamePaused, 1);
}

// An item to choose on a page, with the exit code and the training script that must be set once
// the question is answered with yes.
struct CHOICE_CASE {
    PAUSE_MENU_ITEM* page;
    int32_t item;
    int32_t exitCode;
    int32_t nextTraining;  // -1 untouched
};

TEST_F(PauseMenuTest, EachChoiceEndsTheGameWithItsCodeAfterYes) {
    const CHOICE_CASE cases[] = {
        {PausePageGame, 2, EXIT_RESTART, -1},        {PausePageGame, 5, EXIT_DIRECTOR, -1},
        {PausePageGame, 6, EXIT_WATCH_REPLAY, -1},   {PausePageGame, 8, EXIT_QUIT, -1},
        {PausePageTraining, 2, EXIT_NEXT_TRAINING, 31}, {PausePageTrainingEndB, 1, EXIT_NEXT_TRAINING, 30},
        {PausePageTrainingEndB, 3, EXIT_NEXT_TRAINING, 32}, {PausePageOverScore, 5, EXIT_QUIT, -1},
    };
    for (const CHOICE_CASE& c : cases) {
        SCOPED_TRACE(PageName(c.page) + " item " + std::to_string(c.item));
        ResetPause();
        // The case before ended the game, so it is set running again; otherwise the check that
        // asking alone does not end it would fail.
        GameRunning = 1;
        GameExitCode = EXIT_QUIT;
        // The three scripts have different numbers, so the result shows which one a choice took:
        // 30 for the demo script, 31 for the try-it script and 32 for the next one.
        DemoScript = 30;
        TryItScript = 31;
        NextScript = 32;
        NextTrainingScript = -1;
        OpenAndWait();
        // The page is put in place by hand after the lock has run out. Each choice can then be
        // tried without setting up the game that would lead to its page.
        PauseMenu = c.page;
        PauseMenuIndex = c.item;
        Hit(KEY_RETURN);
        ASSERT_EQ(PageName(PauseMenu), "confirm");
        EXPECT_EQ(GameRunning, 1);
        Hit(KEY_LEFT);
        Hit(KEY_RETURN);
        EXPECT_EQ(GameRunning, 0);
        EXPECT_EQ(GameExitCode, c.exitCode);
        EXPECT_EQ(NextTrainingScript, c.nextTraining);
    }
}

TEST_F(PauseMenuTest, EndAndContinueEndsAtOnce) {
    SetResult(OBJECTIVE_ENDED, GAME_TYPE_CAREER);
    OpenAndWait();
    for (int step = 0; step < 3; step++) Hit(KEY_DOWN);
    // Item 4 of the passed page, reached by three hits from item 1. No question comes up: the same
    // Return ends the game and the pause.
    Hit(KEY_RETURN);
    EXPECT_EQ(GameRunning, 0);
    EXPECT_EQ(GameExitCode, EXIT_CONTINUE);
    EXPECT_EQ(GamePaused, 0);
}

TEST_F(PauseMenuTest, QuittingARunningGameDropsItsResultAndSaysWhetherScoresFollow) {
    GameSelection.resultValid = 1;
    OpenAndWait();
    ChooseQuitFromTheGamePage();
    // The question has not been answered yet. Choosing quit is enough to drop the result of a game
    // that is still running.
    EXPECT_EQ(GameSelection.resultValid, 0u);
    EXPECT_EQ(OfferHighScore, 0u);

    ResetPause();
    SetResult(OBJECTIVE_ENDED, 2);
    GameSelection.resultValid = 1;
    OpenAndWait();
    PauseMenu = PausePageOverScore;
    PauseMenuIndex = 5;
    Hit(KEY_RETURN);
    EXPECT_EQ(GameSelection.resultValid, 1u) << "an ended game keeps its result";
    EXPECT_EQ(OfferHighScore, 1u);
}

TEST_F(PauseMenuTest, AReplayChoiceKeepsTheGameForTheReplaysOwnPause) {
    // A game still under way when the replay is chosen is kept as failed, while an ended one is
    // kept as ended. The view-replay item is number 6 on the game page and 2 on the passed page.
    const struct {
        int32_t objective, kept;
        int32_t viewReplayItem;
    } cases[] = {{OBJECTIVE_TARGET, OBJECTIVE_FAILED, 6}, {OBJECTIVE_ENDED, OBJECTIVE_ENDED, 2}};
    for (const auto& c : cases) {
        ResetPause();
        GameRunning = 1;
        MissionState.Objective = c.objective;
        GameSelection.type = 0;
        GameSelection.level = 3;
        TickCounter = 500;
        OpenAndWait();
        PauseMenuIndex = c.viewReplayItem;
        Hit(KEY_RETURN);
        ASSERT_EQ(PageName(PauseMenu), "confirm");
        Hit(KEY_LEFT);
        Hit(KEY_RETURN);
        EXPECT_EQ(GameExitCode, EXIT_WATCH_REPLAY);
        // The length is four less than the tick counter: 500 ticks give 496.
        EXPECT_EQ(DirectorState.words[2], 496u) << "the replay's length";
        EXPECT_EQ(SavedMissionState.Objective, c.kept);
        EXPECT_EQ(SavedGameSelection.level, 3u);

        // The replay's own pause shows the game's outcome.
        MissionState = MISSION_STATE{};
        GameSelection = GAME_SELECTION{};
        GameMode = EXIT_WATCH_REPLAY;
        ResetPause();
        Open();
        EXPECT_EQ(MissionState.Objective, c.kept);
        EXPECT_EQ(GameSelection.level, 3u);
        EXPECT_EQ(PageName(PauseMenu), c.kept == OBJECTIVE_FAILED ? "over" : "passed");
        // Left in the replay's mode, the next case would open its pause as a replay's and take the
        // saved game in place of its own.
        GameMode = 0;
    }
}

TEST_F(PauseMenuTest, TheViewReplayItemDoesNothingWhileGreyed) {
    GameMode = EXIT_DIRECTOR;
    OpenAndWait();
    EXPECT_EQ(HideViewReplayItem, 1);
    // Up and Down would pass this item over, so the cursor is set on it directly. Return has to
    // refuse a greyed item by itself.
    PauseMenuIndex = 6;
    Hit(KEY_RETURN);
    EXPECT_EQ(PageName(PauseMenu), "game");
    EXPECT_EQ(GameExitCode, EXIT_QUIT);
}

TEST_F(PauseMenuTest, ADirectorModePausesWithoutAPageAndTheDemoQuitsOnPause) {
    // In this mode the game stands still with no page at all, so the menu code runs with a null
    // PauseMenu and Return must do nothing.
    DirectorState.words[DIRECTOR_MODE_WORD] = 11;
    Open();
    EXPECT_EQ(GamePaused, 1);
    EXPECT_EQ(PauseMenu, nullptr);
    Hit(KEY_RETURN);
    EXPECT_EQ(GameRunning, 1);

    ResetPause();
    // The mode set above is cleared first, so the second half depends on the quit-on-pause word
    // alone. Opening the pause is then enough to end the game, with no key hit.
    DirectorState = DIRECTOR_STATE{};
    DirectorState.words[19] = 1;  // quit on pause: an attract demo
    Open();
    EXPECT_EQ(GameRunning, 0);
    EXPECT_EQ(GameExitCode, EXIT_QUIT);
}

TEST_F(PauseMenuTest, ContinueInADemoMissionHandsTheDemoBackToTheDirector) {
    DemoMission = 1;
    OpenAndWait();
    Hit(KEY_RETURN);
    EXPECT_EQ(DirectorState.words[DIRECTOR_MODE_WORD], 15u);
    EXPECT_EQ(PauseRequest, 0) << "the demo's director mode ends the pause";
}

TEST_F(PauseMenuTest, LeavingThePauseInAFrontEndGameSavesTheOptions) {
    UseFrontEnd = 1;
    OpenAndWait();
    PauseMenuIndex = 4;  // display options
    Hit(KEY_RETURN);
    ASSERT_EQ(PageName(PauseMenu), "display");
    const uint32_t smoke = SmokeEnabled;
    // Labels and values alternate on this page, so two hits go from 1 to 3 to 5, the third label.
    Hit(KEY_DOWN);
    Hit(KEY_DOWN);
    Hit(KEY_RETURN);  // smoke
    EXPECT_EQ(SmokeEnabled, smoke ^ 1);
    Hit(KEY_ESCAPE);
    EXPECT_EQ(PageName(PauseMenu), "game");
    EXPECT_EQ(PauseMenuIndex, 4);
    // Leaving the options page for the game page writes nothing yet. The file appears when the
    // pause itself is left.
    EXPECT_FALSE(PathExists("config.dat"));
    Hit(KEY_ESCAPE);
    EXPECT_EQ(GamePaused, 0);
    ASSERT_TRUE(PathExists("config.dat"));
    const uint32_t saved = SmokeEnabled;
    // The setting is flipped in memory before the file is read, so getting the saved value back
    // proves it came from the file.
    SmokeEnabled ^= 1;
    ASSERT_EQ(ReadConfig(), 1);
    EXPECT_EQ(SmokeEnabled, saved);
    SmokeEnabled = smoke;
    UseFrontEnd = 0;
}

TEST_F(PauseMenuTest, IndicesOutsideThePageAreNeverFollowed) {
    OpenAndWait();
    PauseMenuIndex = 40;
    Hit(KEY_RETURN);
    EXPECT_EQ(PauseMenuIndex, 1) << "an index past the page goes back to its first item";
    EXPECT_EQ(GameRunning, 1);
    PauseMenuIndex = -5;
    Hit(KEY_DOWN);
    EXPECT_EQ(PauseMenuIndex, 1);

    // Holds copies of real records, with continue as item 1, but at an address that is not a
    // page's. Were it followed, Return would resume the game; its item count is 0, so nothing is
    // run.
    PAUSE_MENU_ITEM stray[] = {PausePageGame[0], PausePageGame[1], PausePageGame[9]};
    PauseMenu = stray;
    PauseMenuIndex = 1;
    Hit(KEY_RETURN);
    EXPECT_EQ(GamePaused, 1) << "a table that is no page is not run";
    EXPECT_EQ(GetPageItemCount(stray), 0);
    EXPECT_EQ(GetPageItemCount(nullptr), 0);
    // The count takes in the record at each end: 0, the eight items and 9.
    EXPECT_EQ(GetPageItemCount(PausePageGame), 10);
}

TEST_F(PauseMenuTest, EveryLinkOfEveryPageStaysOnItsPage) {
    PAUSE_MENU_ITEM* pages[] = {
        PausePageGame,         PausePageShort,        PausePageTraining,    PausePageInterview,   PausePagePassed,
        PausePageFailed,       PausePageFailedGoOn,   PausePageOver,        PausePageOverScore,   PausePageOverShort,
        PausePageTrainingEndA, PausePageTrainingEndB, PausePageTrainingEndC, PausePageTrainingEndD, PausePageSavedReplay,
        PausePageConfirm,      PausePageMessage,      PausePageSlots,       PausePageSound,       PausePageDisplay,
    };
    for (PAUSE_MENU_ITEM* page : pages) {
        SCOPED_TRACE(PageName(page));
        // Leaves off the page's closing record, so the items run from 1 to items - 1. Records from
        // items up to records belong to the page but are not places for the cursor.
        const int32_t items = GetPageItemCount(page) - 1, records = GetPageRecordCount(page);
        ASSERT_GT(items, 1);
        for (int32_t i = 1; i < items; i++) {
            const PAUSE_MENU_ITEM& item = page[i];
            EXPECT_LT(item.up, items);
            EXPECT_LT(item.down, items);
            // Left and right on a slider do not lead to a neighbour. They name records past the
            // items, whose handlers do the stepping, so both must exist and have a handler.
            if (item.flags & PAUSE_SLIDER) {
                EXPECT_GE(item.left, items);
                EXPECT_LT(item.right, records);
                EXPECT_NE(page[item.left].handler, nullptr);
                EXPECT_NE(page[item.right].handler, nullptr);
            } else {
                EXPECT_LT(item.left, items);
                EXPECT_LT(item.right, items);
            }
            // A label that can be chosen needs a handler for Return. Sliders are left out because
            // their work is done through the left and right records checked above.
            if ((item.flags & PAUSE_SELECTABLE) && !(item.flags & PAUSE_SLIDER)) {
                EXPECT_NE(item.handler, nullptr) << i;
            }
        }
    }
}

}  // namespace
