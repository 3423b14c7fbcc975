// The level's models by name.
#pragma once

constexpr int MODEL_TABLE_SIZE = 1152;

// The model number of a name compared without regard to letter case, or -1.
int FindModelIndex(const char* name);
