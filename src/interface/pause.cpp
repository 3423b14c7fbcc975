// The pause state. Until the pause menu is built the pause only stops play: nothing is shown,
// and nothing in it resumes or ends the game.
#include "interface/pause.h"

int32_t GamePaused;
int32_t FullscreenMapShown;
int32_t PauseRequest;

void RequestPause(int32_t pause) { PauseRequest = pause; }

void UpdatePauseState() { GamePaused = PauseRequest != 0 ? 1 : 0; }

void HandlePauseMenu() {}

void DrawPauseMenu() {}
