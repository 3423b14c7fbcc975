// The replay director during a game: its level-start reset, its tick, its overlay and its
// release at the game's end.
#pragma once

#include "interface/DirectorIcons.h"
#include "interface/DirectorStorage.h"

// The camera being followed or edited.
extern DIRECTOR_CAMERA EditCamera;

void ResetDirector();
void HandleDirector();
void FreeDirectorData();
