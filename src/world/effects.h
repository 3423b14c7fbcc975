// The world's moving parts: particle, light and sprite effects, thrown objects, litter, the
// weather particles.
//
// Effect positions are in the drawing's frame: x and z span the ground, y grows downward (a
// car's position enters with y negated). All the chance the effects take comes from the
// standard library's rand(), so nothing here feeds back into the simulation.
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
// Moves the particles, litter, birds and debris on even ticks (25 steps a second).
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
// A light's reflection on the wet road at a point (drawing frame), in a light type's colour.
void AddRoadGlint(const float position[3], int32_t type, int32_t intensity);

// ---- Spawners ----
// None spawns while the game is paused, except SpawnSplash. Velocities given as integers are
// 4096 to one unit per step; a full pool drops the rest of a count quietly.

// type 1 damage smoke (dark, thinning with level), 2 grey (small: exhaust), 3 tinted tyre
// smoke; only on even ticks, only with smoke switched on. secondSize is not used.
void SpawnSmoke(const float position[3], int32_t size, int32_t secondSize, int32_t type, int32_t level,
                const float velocity[3], int32_t small);
// A column from startSize to endSize in steps of step; only on odd ticks, with smoke on.
void SpawnSmokeColumn(const float position[3], const float velocity[3], int32_t startSize, int32_t endSize,
                      int32_t step, int32_t intensity, int32_t dark, float rise, int32_t jitter);
// kind 0 small bouncing sparks, 1 sparks that burst into five small ones on the ground,
// 2 scattered dark-blue sparks.
void SpawnSparks(const int32_t position[3], const int32_t velocity[3], int32_t count, int32_t kind);
// Twenty drops around the car where it meets water at waterLevel (height, y up).
void SpawnSplash(int32_t car, int32_t waterLevel);
// A fire puff; secondSize is not used.
void SpawnPuff(const float position[3], int32_t size, int32_t secondSize, int32_t life);
// position y up; shape below 5 flings the pieces with the count, 5 and above keeps the
// velocity; model 0 paints them in the player's colour.
void SpawnDebris(const int32_t position[3], const int32_t velocity[3], int32_t count, int32_t shape,
                 int32_t model);
// The wind; advance turns it one step first.
void GetWindDrift(float out[3], int32_t advance);

// Leaves (kind 1) or paper (kinds 2..5) around a point.
void SpawnLitter(const int32_t position[3], int32_t count, int32_t kind);
// A flock of count birds at a point.
void SpawnBirds(const int32_t position[3], int32_t count);
// Throws up the resting litter about a fast car's position (y up).
void KickLeaves(const int32_t position[3]);
