// One game from its start to its end: the fixed loading order under the loading bar, the player
// car carried over from the last game, the release of everything at the end, the motel hub's
// reduced level load, and the wheel models every level must have.
#pragma once

#include <cstdint>

struct MODEL;

constexpr int CITY_COUNT = 7;
constexpr int32_t CITY_LOS_ANGELES = 2;
constexpr int32_t CITY_INTERVIEW = 4;
constexpr int32_t CITY_TRAINING = 5;
constexpr int32_t GAME_MODE_PLAYING = 0;  // a live game, recorded
constexpr int32_t GAME_MODE_WATCHING = 4;
constexpr int32_t GAME_MODE_DIRECTOR = 5;
constexpr const char* START_POSITION_FILE = "STARTPOS.X";

extern int32_t DemoMission;
extern int32_t LevelLoading;  // 1 only inside StartGame
extern MODEL* HubcapModel;
extern MODEL* CleanWheelModel;
extern MODEL* FastWheelModel;
extern MODEL* DamagedWheelModel;

// Reads the level file: LoadLevel, unless a test stands in for the level file.
using LEVEL_LOADER = int (*)();
extern LEVEL_LOADER LevelLoader;

// 1 when the game is ready; 0 when a demo mission's replay set-up or the level failed to load.
int StartGame();
// After StartGame answered 0: puts back what the half-done start left set, so that EndGame can
// release the game and play return to the menus.
void AbandonGameStart();
void EndGame();
int LoadFrontendLevel();
void FindWheelModels();

// The loading bar across the bottom of the screen, for a load of that many bytes.
void BeginLevelLoadProgress(int32_t expectedBytes);
// Puts the player car's record in the state it is kept in between games.
void ResetPlayerCarForStore();
