// Replay recording and playback.
#pragma once

#include <cstdint>

// 0 none, 1 recording, 2 playing back, 3 chase (the lead car from a file).
extern uint8_t ReplayMode;

int LoadReplayConfig(const char* name);
