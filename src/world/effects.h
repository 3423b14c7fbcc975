// The world's moving parts: particle, light and sprite effects, thrown objects, litter, the
// weather particles.
#pragma once

#include <cstdint>

// The particles that rain and snow share.
struct WEATHER_POOL;

extern WEATHER_POOL* WeatherParticles;
extern int32_t RoadGlintCount;

// ---- Level start ----
void InitEffects();
void InitRain(WEATHER_POOL* pool);
void InitSnow(WEATHER_POOL* pool);

// ---- Every tick ----
void ResetEffectLists();
void SpawnAmbientLitter();
void UpdateFlyingObjects();
void SpawnSnow();
void UpdateSnow();
void SpawnRain();
void UpdateRain();
void UpdateEffects();

// ---- Every frame ----
void DrawFlyingObjects(int late);
void DrawPedestrianShadows();
void DrawSnow();
void DrawRain();
void DrawEffects();
void DrawHeadlightPools();
void DrawRoadGlints();
void DrawSunFlare();
