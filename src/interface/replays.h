// Replay recording and playback.
#pragma once

int LoadReplayConfig(const char* name);
