// Replay recording and playback.
#include "interface/replays.h"

#include <cstdio>

#include "host/files.h"

uint8_t ReplayMode;

// A replay's set-up file is looked for among the user's replays, then among the demos.
int LoadReplayConfig(const char* name) {
    char path[260];
    std::snprintf(path, sizeof path, "ReplayData\\User\\%s.CFG", name);
    if (GameFileExists(path)) return 1;
    std::snprintf(path, sizeof path, "ReplayData\\Demo\\%s.CFG", name);
    return GameFileExists(path);
}
