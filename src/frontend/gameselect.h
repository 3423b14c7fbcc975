// What the next game plays: the game type, the level and from them the mission number, chosen
// on the driving-game, level-select, take-a-ride, car-select and training screens; and the result
// the game leaves for the high-score tables.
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
constexpr uint32_t GAME_TYPE_LAPS = 6;
constexpr uint32_t GAME_TYPE_NO_DAMAGE = 7;
constexpr uint32_t GAME_TYPE_FREE_DRIVE = 8;
constexpr uint32_t GAME_TYPE_CAREER = 9;
constexpr uint32_t GAME_TYPE_TRAINING = 10;
constexpr uint32_t GAME_TYPE_BEST_LAP = 11;
constexpr int GAME_TYPE_COUNT = 12;
constexpr int LEVELS_PER_TYPE = 8;
constexpr int PLAYER_CAR_COUNT = 18;
constexpr int SKIPPED_PLAYER_CAR = 15;

constexpr int32_t FREE_DRIVE_MISSION = 46;  // Miami; 47..49 the other cities, +100 the second variant
constexpr int32_t FREE_DRIVE_AT_ONCE = 48;  // Los Angeles has one variant only
constexpr int32_t GARAGE_TRAINING_MISSION = 200;
constexpr int32_t DESERT_TRAINING_MISSION = 250;

extern GAME_SELECTION GameSelection;
extern const uint32_t MissionTable[GAME_TYPE_COUNT][LEVELS_PER_TYPE];
extern uint32_t OfferHighScore;

int RunDrivingGamesMenu();
int RunLapGameMenu();
int RunLevelSelect();
int RunTakeARide();
int RunCarSelect();
int RunFreeDriveVariant();
int RunTraining();
// The next car-select index from index in a direction (-1 or 1): 0..17 in a ring, 15 skipped.
int StepCarIndex(int index, int direction);
// CitiesUnlocked outside 1..4 becomes 1.
void ClampCitiesUnlocked();
