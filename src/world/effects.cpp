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

void SpawnSmoke(const float*, int32_t, int32_t, int32_t, int32_t, const float*, int32_t) {}
void SpawnSmokeColumn(const float*, const float*, int32_t, int32_t, int32_t, int32_t, int32_t, float, int32_t) {}
void SpawnSparks(const int32_t*, const int32_t*, int32_t, int32_t) {}
void SpawnSplash(int32_t, int32_t) {}
void SpawnPuff(const float*, int32_t, int32_t, int32_t) {}
void SpawnDebris(const int32_t*, const int32_t*, int32_t, int32_t, int32_t) {}
void GetWindDrift(float out[3], int32_t) { out[0] = out[1] = out[2] = 0.0f; }
void SpawnLitter(const int32_t*, int32_t, int32_t) {}
void SpawnBirds(const int32_t*, int32_t) {}
void KickLeaves(const int32_t*) {}
