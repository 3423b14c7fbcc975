// The game's own sounds: the engines, sirens, horns and remarks a game plays on its voices.
#pragma once

void InitGameSounds();
// Once per tick.
void UpdateGameSounds();
void EndGameSounds();
