// The world's moving parts. Until a level loads there is nothing to move or draw.
#include "world/effects.h"

void InitEffects() {}

void ResetEffectLists() {}
void SpawnAmbientLitter() {}
void UpdateEffects() {}

void DrawPedestrianShadows() {}
void DrawEffects() {}
void DrawHeadlightPools() {}
void DrawSunFlare() {}
