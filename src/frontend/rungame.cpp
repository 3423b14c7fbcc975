// The front end's game loop, as far as one game: until the menus act on GameExitCode a game
// always ends back in the front end.
#include "frontend/rungame.h"

#include "Engine/3dfx/screen.h"
#include "frontend/gvars.h"
#include "host/win32.h"
#include "interface/pause.h"
#include "platform/gameloop.h"
#include "platform/gamestart.h"
#include "platform/startup.h"

int32_t GameExitCode;
int32_t DemoReplay;
int32_t WatchingSavedReplay;

constexpr int32_t EXIT_QUIT = 1;
constexpr DWORD INACTIVE_WAIT_MS = 20;

static bool IsScreenOpen() { return ScreenOpen && IsWindow(MainWindow); }

static void RunGameFrames() {
    while (GameRunning == 1 && IsScreenOpen()) {
        ProcessWindowMessages();
        while (!AppActive && IsScreenOpen()) {
            Sleep(INACTIVE_WAIT_MS);
            ProcessWindowMessages();
        }
        if (GameRunning == 1 && IsScreenOpen()) RunGameFrame();
    }
}

// A game whose start failed is not played: what the start left half-done is put back and the
// game is released as usual.
void RunGame(int watchReplay) {
    GameMode = watchReplay ? 4 : 0;
    GameExitCode = EXIT_QUIT;
    GameRunning = 1;
    GamePaused = 0;
    if (StartGame()) {
        RunGameFrames();
    } else {
        AbandonGameStart();
        GameRunning = 0;
    }
    EndGame();
    GameRunning = 0;
}
