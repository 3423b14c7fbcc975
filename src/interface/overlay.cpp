// The overhead map's pixels, filled by the map loader and released at the game's end.
#include "interface/overlay.h"

uint8_t* OverheadMapPixels;
