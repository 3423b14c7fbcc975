// The replay director's state and modes.
#pragma once

#include <cstdint>

constexpr int DIRECTOR_RUNNING_WORD = 23;  // 1 while replay frames advance, and in a live game
constexpr int DIRECTOR_MODE_WORD = 24;
constexpr int DIRECTOR_MODE_COUNT = 16;

struct DIRECTOR_STATE {
    uint32_t words[101];  // mode in word 24; all zero: no director, no cameras, no waypoints
};
static_assert(sizeof(DIRECTOR_STATE) == 404);

extern DIRECTOR_STATE DirectorState;
extern int32_t MenuInputMode;

int SetDirectorMode(int mode, int option, int value);
