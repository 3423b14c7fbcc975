// Traffic slots and the helpers the other subsystems share.
#pragma once

#include <cstddef>

int ClearMemory(void* block, size_t length);

// Puts the player's car where the game starts: the interview's start, the script's start
// position, the city's saved start or the origin.
void PlaceStartCars();
