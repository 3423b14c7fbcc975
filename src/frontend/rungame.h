// The front end's loop over games: one game after another until the way the last one ended
// (GameExitCode) says play goes back to the menus.
#pragma once

#include <cstdint>

constexpr int32_t EXIT_QUIT = 1;
constexpr int32_t EXIT_CONTINUE = 2;
constexpr int32_t EXIT_RESTART = 3;
constexpr int32_t EXIT_WATCH_REPLAY = 4;
constexpr int32_t EXIT_DIRECTOR = 5;
constexpr int32_t EXIT_NEXT_TRAINING = 6;

// Why the game ended: 1 quit, 2 continue after the mission, 3 restart, 4 watch the replay,
// 5 open the replay in the director, 6 next training script.
extern int32_t GameExitCode;
// The game about to start is an attract demo or the credits run.
extern int32_t DemoReplay;
// The watched replay came from a save slot.
extern int32_t WatchingSavedReplay;
// The training script that exit code 6 continues with, -1 when there is none.
extern int32_t NextTrainingScript;

// The games of one choice in the menus; returns WriteConfig's result. GameMode keeps the last
// exit code.
int RunGame(int watchReplay);
