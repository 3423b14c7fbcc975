// The model switches belong to the map's objects, which are not loaded yet.
#include "world/smashables.h"

int32_t ModelBonusTable[MODEL_TABLE_SIZE];

int SetModelEnabled(int, int) { return 0; }
