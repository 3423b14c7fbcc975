// The rest of the map: the world objects, palette cycling, the mirror pass and the lamps, none
// of which run yet. The drawing is in mapdraw.cpp, the sky in sky.cpp, the spans in spans.cpp.
#include "world/map.h"

MODEL* LastHitObjectModel;
SKY_COLOUR DawnSkyColour, DuskSkyColour;
SKY_COLOUR SkyColourBase = {128, 128, 128};

void DrawMirror() {}
void UpdateLampFlares() {}
