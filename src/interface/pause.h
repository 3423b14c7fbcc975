// The pause state.
#pragma once

#include <cstdint>

// Non-zero while the pause menu is open.
extern int32_t GamePaused;
// 1 while the pause menu shows the full-screen map.
extern int32_t FullscreenMapShown;
// The pause last asked for: 0 play, 1 the pause menu.
extern int32_t PauseRequest;

// Stores the request; asking for what is already asked forces the pause state to be entered
// again.
void RequestPause(int32_t pause);
// Enters or leaves the pause state as requested.
void UpdatePauseState();
// One tick of the pause menu.
void HandlePauseMenu();
void DrawPauseMenu();
