// The pause state. Until the pause menu is built the pause stops play and the CD music, shows
// nothing, and has one choice: Return quits the game, as the menu's quit item does.
#include "interface/pause.h"

#include "frontend/config.h"
#include "frontend/rungame.h"
#include "platform/cdaudio.h"
#include "platform/input.h"
#include "platform/startup.h"

constexpr uint32_t SCAN_RETURN = 0x1c;

int32_t GamePaused;
int32_t FullscreenMapShown;
int32_t PauseRequest;

void RequestPause(int32_t pause) { PauseRequest = pause; }

void UpdatePauseState() {
    const int32_t paused = PauseRequest != 0 ? 1 : 0;
    if (paused == GamePaused) return;
    GamePaused = paused;
    if (!CdMusicEnabled) return;
    if (paused)
        PauseCDTrack();
    else
        ResumeCDTrack();
}

void HandlePauseMenu() {
    if (!GamePaused || !IsKeyHit(SCAN_RETURN)) return;
    GameExitCode = EXIT_QUIT;
    GameRunning = 0;
}

void DrawPauseMenu() {}
