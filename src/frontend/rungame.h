// The front end's game loop: one game from its start to its end, and why it ended.
#pragma once

#include <cstdint>

// Why the game ended: 1 quit, 2 continue after the mission, 3 restart, 4 watch the replay,
// 5 open the replay in the director, 6 next training script.
extern int32_t GameExitCode;
// The game about to start is an attract demo or the credits run.
extern int32_t DemoReplay;
// The watched replay came from a save slot.
extern int32_t WatchingSavedReplay;

void RunGame(int watchReplay);
