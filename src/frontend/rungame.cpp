// The loop over games. A game whose start failed is not played: what the start left half-done
// is put back, the game is released as usual, and play goes back to the menus.
#include "frontend/rungame.h"

#include "Engine/3dfx/screen.h"
#include "frontend/config.h"
#include "frontend/gvars.h"
#include "frontend/menus.h"
#include "host/files.h"
#include "host/win32.h"
#include "interface/pause.h"
#include "missions/modes.h"
#include "platform/gameloop.h"
#include "platform/gamestart.h"
#include "platform/general.h"
#include "platform/startup.h"
#include "world/weather.h"

// Plays games one after another and puts the front end's state back afterwards. RunGame sets the
// mode and calls PlayOneGame, which starts a game, runs its frames until it or the window ends,
// and releases it. The GameExitCode left behind is copied into GameMode, where ContinueAfterGame
// reads it to choose between another game and the menus.
int32_t GameExitCode;
int32_t DemoReplay;
int32_t WatchingSavedReplay;
int32_t NextTrainingScript = -1;

constexpr DWORD INACTIVE_WAIT_MS = 20;
constexpr const char* TEMP_REPLAY_NAME = "TEMP";

static bool IsScreenOpen() { return ScreenOpen && IsWindow(MainWindow); }

static void RunGameFrames() {
    while (GameRunning == 1 && IsScreenOpen()) {
        ProcessWindowMessages();
        // An inactive window gets no game frames, only its messages every 20 ms, since they can
        // make it active again or close it.
        while (!AppActive && IsScreenOpen()) {
            Sleep(INACTIVE_WAIT_MS);
            ProcessWindowMessages();
        }
        // Checked again because the messages just handled may have ended the game or closed the
        // window.
        if (GameRunning == 1 && IsScreenOpen()) RunGameFrame();
    }
}

// 1 when the game ran, 0 when it could not start.
static int PlayOneGame() {
    // Quit is the default, so a game that ends without setting a code goes back to the menus.
    GameExitCode = EXIT_QUIT;
    GameRunning = 1;
    GamePaused = 0;
    if (!StartGame()) {
        AbandonGameStart();
        GameRunning = 0;
        EndGame();
        WriteDebugLog("RunGame: the game did not start; back to the menus");
        return 0;
    }
    RunGameFrames();
    GameRunning = 0;
    EndGame();
    return 1;
}

// Whether another game follows the one that ended with GameMode's exit code.
static bool ContinueAfterGame() {
    switch (GameMode) {
        case EXIT_RESTART:
            GameMode = 0;
            return true;
        case EXIT_WATCH_REPLAY:
        case EXIT_DIRECTOR:
            // GameMode stays 4 or 5 here, while a restart or the next script sets it to 0.
            if (!SaveReplay(TEMP_REPLAY_SLOT, TEMP_REPLAY_NAME)) {
                WriteDebugLog("ERROR: Can't save replay");
                return false;
            }
            if (!LoadReplay(TEMP_REPLAY_SLOT)) {
                WriteDebugLog("ERROR: Can't load replay");
                return false;
            }
            return true;
        case EXIT_NEXT_TRAINING:
            if (NextTrainingScript == -1) {
                WriteDebugLog("ERROR: Missing training script number");
                return false;
            }
            GameMode = 0;
            MissionNumber = NextTrainingScript;
            return true;
        default:
            return false;
    }
}

int RunGame(int watchReplay) {
    const OPTION_TOGGLES kept = OptionToggles;
    if (DisplayWidth != ScreenWidth || DisplayHeight != ScreenHeight) SetScreenSize(DisplayWidth, DisplayHeight);
    ProcessWindowMessages();
    GameMode = watchReplay ? GAME_MODE_WATCHING : 0;
    WatchingReplay = watchReplay ? 1 : 0;
    NextTrainingScript = -1;
    bool more = true;
    while (more) {
        const int started = PlayOneGame();
        GameMode = GameExitCode;
        // A failed start ends the loop whatever exit code it left.
        more = started && ContinueAfterGame();
    }
    InterviewActive = 0;
    TrainingGame = 0;
    Night = 0;
    Raining = 0;
    Snowing = 0;
    RemoveGameFile("Scripts\\Waypoint.tmp");
    OptionToggles = kept;
    WatchingReplay = 0;
    ReadConfig();
    return WriteConfig();
}
