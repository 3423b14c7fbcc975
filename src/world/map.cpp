// The rest of the map. The drawing is in mapdraw.cpp, the sky in sky.cpp, the spans in
// spans.cpp, the lamps and world objects in lamps*.cpp, the mirror pass in mirror.cpp.
#include "world/map.h"

MODEL* LastHitObjectModel;
SKY_COLOUR DawnSkyColour, DuskSkyColour;
SKY_COLOUR SkyColourBase = {128, 128, 128};

