// The game start, the tick and the frame call every subsystem in a fixed order, and that order
// is the contract between them. Each of those calls is made through GAME_STEP, which shows the
// call's text to a watcher first; the game sets no watcher, the order tests do.
#pragma once

using GAME_STEP_WATCHER = void (*)(const char* step);

extern GAME_STEP_WATCHER GameStepWatcher;

inline void NoteGameStep(const char* step) {
    if (GameStepWatcher) GameStepWatcher(step);
}

#define GAME_STEP(call) (NoteGameStep(#call), call)
