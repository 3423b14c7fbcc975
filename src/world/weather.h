// Rain and snow: screen-space particles round the camera, the splashes and the lights mirrored
// on the wet road, and the cover test that keeps rain out from under roofs.
#pragma once

#include <cstdint>

struct TEXTURE_DETAIL;

extern int32_t Snowing;  // Raining is beside the other weather flags of the per-game variables

inline constexpr int WEATHER_PARTICLE_COUNT = 100;

struct WEATHER_PARTICLE {
    int32_t x, y, z;                   // world, y negative upward
    int32_t previousX, previousY;      // rain: the screen position of the previous update
    float screenX, screenY;            // the last update's screen position
    float depthReciprocal;             // the last update's ReciprocalTable entry
    uint8_t stage;                     // rain: 0 new, 1 after one update, 2 drawn from then on
    uint8_t brightness;                // rain: 0..31, new each update
    int16_t ownIndex;
};

struct WEATHER_POOL {
    int32_t count;  // particles handed out
    int32_t freeIndices[WEATHER_PARTICLE_COUNT];  // entries count..99 are free
    WEATHER_PARTICLE particles[WEATHER_PARTICLE_COUNT];
    uint8_t handedOut[WEATHER_PARTICLE_COUNT];    // 1 for a particle in use
};

extern WEATHER_POOL MainWeatherPool;
extern WEATHER_POOL* WeatherParticles;  // the pool in use, MainWeatherPool in a game

extern const TEXTURE_DETAIL* SplashTexture;
extern const TEXTURE_DETAIL* RainTexture;
extern const TEXTURE_DETAIL* SnowTexture;

struct SNOW_WIND {
    int32_t x, z;  // units per tick
};
extern SNOW_WIND SnowWind, SnowWindTarget;
extern int32_t SnowWindTimer, SnowWindPeriod;

inline constexpr int ROAD_GLINT_COUNT = 100;
struct SCREEN_POINT {
    int32_t x, y;
};
struct ROAD_GLINT {
    float position[3];  // world, drawing frame
    uint8_t lightType;
    uint8_t brightness;
    SCREEN_POINT a, b, c, d, e;  // the light end A, B; the viewer end C, D, E
    float lightReciprocal;
    float viewerReciprocal;
    ROAD_GLINT* next;
};
extern ROAD_GLINT RoadGlints[ROAD_GLINT_COUNT];
extern int32_t RoadGlintCount;

// ---- The pool ----
// -1 when the pool is full.
int AllocWeatherParticle(WEATHER_POOL* pool);
// A particle that is not handed out is left alone.
void FreeWeatherParticle(WEATHER_POOL* pool, int index);
void ResetWeatherPool(WEATHER_POOL* pool);

// ---- Level start, ticks and frames ----
void ForgetWeatherTextures();
void InitRain(WEATHER_POOL* pool);
void InitSnow(WEATHER_POOL* pool);
void SpawnRain();
void UpdateRain();
void SpawnSnow();
void UpdateSnow();
void DrawRain();
void DrawSnow();
// A light type of LightTypes and a brightness, each held in 0..255; ignored past 100 a frame.
void AddRoadGlint(const float position[3], int32_t type, int32_t intensity);
// The queued glints that can be drawn, linked farthest first; null when none.
ROAD_GLINT* ListRoadGlints();
void DrawRoadGlints();
// 1 when a covering box of a map object stands over (x, z); y is not looked at.
int IsSheltered(float x, float y, float z);
