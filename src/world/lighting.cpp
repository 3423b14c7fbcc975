#include "world/lighting.h"

float AmbientLight = 0.5f;
