// What the effect frame calls of the weather and the thrown street objects, until their
// modules are built: no rain, snow, road glints or flying objects.
#include "world/effects.h"

WEATHER_POOL* WeatherParticles;
int32_t RoadGlintCount;

void InitRain(WEATHER_POOL*) {}
void InitSnow(WEATHER_POOL*) {}
void UpdateFlyingObjects() {}
void SpawnSnow() {}
void UpdateSnow() {}
void SpawnRain() {}
void UpdateRain() {}
void DrawFlyingObjects(int) {}
void DrawSnow() {}
void DrawRain() {}
void DrawRoadGlints() {}
void AddRoadGlint(const float*, int32_t, int32_t) {}
