// The world's moving parts. Until a level loads there is nothing to move or draw.
#include "world/effects.h"

WEATHER_POOL* WeatherParticles;
int32_t RoadGlintCount;

void InitEffects() {}
void InitRain(WEATHER_POOL*) {}
void InitSnow(WEATHER_POOL*) {}

void ResetEffectLists() {}
void SpawnAmbientLitter() {}
void UpdateFlyingObjects() {}
void SpawnSnow() {}
void UpdateSnow() {}
void SpawnRain() {}
void UpdateRain() {}
void UpdateEffects() {}

void DrawFlyingObjects(int) {}
void DrawPedestrianShadows() {}
void DrawSnow() {}
void DrawRain() {}
void DrawEffects() {}
void DrawHeadlightPools() {}
void DrawRoadGlints() {}
void DrawSunFlare() {}
