// The high-score tables of the timed games: five places per game type and level, one best-lap
// place per level of the lap game, kept in "SAVES\SCORES.HI", entered after a game and browsed
// from the main menu.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "missions/MScript.h"

struct GAME_SELECTION;

struct HIGH_SCORE_ENTRY {
    uint32_t zero;
    char name[12];
    int32_t score;
    MISSION_TIMER time;  // flags exactly TIMER_RUNNING mark a used row
};
static_assert(sizeof(HIGH_SCORE_ENTRY) == 44);
static_assert(offsetof(HIGH_SCORE_ENTRY, name) == 4);
static_assert(offsetof(HIGH_SCORE_ENTRY, score) == 16);
static_assert(offsetof(HIGH_SCORE_ENTRY, time) == 20);

constexpr int HIGH_SCORE_ROWS = 5;
constexpr int HIGH_SCORE_NAME_LENGTH = 10;
constexpr uint32_t BEST_LAP_TABLE_TYPE = 12;
constexpr int HIGH_SCORE_AREA_COUNT = 6;
constexpr int HIGH_SCORE_ROW_COUNT = 144;  // all six areas
constexpr uint32_t HIGH_SCORE_MAGIC = 0x53435245;  // "ERCS"
constexpr uint32_t HIGH_SCORE_VERSION = 3;
constexpr size_t HIGH_SCORE_FILE_SIZE = 16 + HIGH_SCORE_ROW_COUNT * sizeof(HIGH_SCORE_ENTRY);
static_assert(HIGH_SCORE_FILE_SIZE == 6352);

// The six areas lie one after another, in file order.
extern HIGH_SCORE_ENTRY HighScoreRows[HIGH_SCORE_ROW_COUNT];
extern uint32_t HighScoreType, HighScoreLevel;

void InitHighScores();
int ReadHighScores(FILE* file);
int WriteHighScores(FILE* file);
void LoadHighScores();
void SaveHighScores();
HIGH_SCORE_ENTRY* GetHighScoreTable(uint32_t type, uint32_t level);
int FindHighScorePlace(GAME_SELECTION* selection, uint32_t type, uint32_t level);
HIGH_SCORE_ENTRY* CheckHighScore(int* rowOut, int bestLap);
int CheatsActive();
void EnterHighScore();
// The number of tables (levels) a type has; 0 for a type without tables.
int HighScoreLevels(uint32_t type);
// A row's time as the tables show it: "%02d:%02d:%02d", or "--:--:--" for a free row.
void FormatHighScoreTime(const HIGH_SCORE_ENTRY* row, char* text, size_t size);
int RunRecordsMenu();
int RunHighScoreTable();
