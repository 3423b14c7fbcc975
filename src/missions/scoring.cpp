// The smash game's score.
#include "missions/scoring.h"

int32_t CarnageScore;
