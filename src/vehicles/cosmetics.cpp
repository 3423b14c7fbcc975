#include "vehicles/cosmetics.h"

CAR_COSMETICS CarCosmetics[COSMETICS_COUNT];
