// The pause state. Until the pause menu is built the pause only stops play and the CD music:
// nothing is shown, and nothing in it resumes or ends the game.
#include "interface/pause.h"

#include "frontend/config.h"
#include "platform/cdaudio.h"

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

void HandlePauseMenu() {}

void DrawPauseMenu() {}
