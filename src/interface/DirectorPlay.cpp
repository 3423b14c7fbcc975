// The replay director during a game. Until it is built it keeps no cameras or waypoints of a
// game, so there is nothing to reset, step, draw or release.
#include "interface/DirectorPlay.h"

void ResetDirector() {}
void LoadDirectorIcons() {}
void HandleDirector() {}
void DrawDirectorOverlay() {}
void FreeDirectorData() {}
