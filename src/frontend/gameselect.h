// What the next game plays, and the result it leaves for the high-score tables.
#pragma once

#include <cstdint>

#include "missions/MScript.h"

struct HIGH_SCORE_ENTRY;

struct GAME_SELECTION {
    uint32_t type;   // 0 while the main menu runs
    uint32_t level;  // 0..7 within the type
    int32_t score;
    HIGH_SCORE_ENTRY* table;
    MISSION_TIMER resultTime;
    MISSION_TIMER bestLap;
    uint32_t resultValid;
};

constexpr uint32_t GAME_TYPE_TIMED = 2;
constexpr uint32_t GAME_TYPE_FREE_DRIVE = 8;

extern GAME_SELECTION GameSelection;
