// The sun flare and the searchlights are not built yet: nothing is drawn.
#include "world/flares.h"

#include "world/effects.h"

void InitEffectSlots() {}
void InitSearchlights() {}
void DrawSearchlights() {}
void DrawSunFlare() {}
