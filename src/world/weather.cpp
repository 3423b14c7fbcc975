// Snow.
#include "world/weather.h"

int32_t Snowing;
