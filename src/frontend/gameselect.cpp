// The game selection.
#include "frontend/gameselect.h"

GAME_SELECTION GameSelection;
