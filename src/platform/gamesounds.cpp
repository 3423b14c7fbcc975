// The game's own sounds. Until they are built a game plays none.
#include "platform/gamesounds.h"

void InitGameSounds() {}
void UpdateGameSounds() {}
void EndGameSounds() {}
