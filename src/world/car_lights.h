// The lamps of the drawn cars turned into lamp sprites and glows, the glows of special world
// objects, and the exhaust, damage-smoke and fire emitters of a drawn car.
#pragma once

#include <cstdint>

#include "world/light_sprites.h"

constexpr int LAMP_SPRITE_LIMIT = 200;
constexpr int GLOW_LIMIT = 300;

extern LAMP_SPRITE LampSprites[LAMP_SPRITE_LIMIT];
extern int32_t LampSpriteCount;
extern GLOW GlowList[GLOW_LIMIT];
extern int32_t GlowCount;
extern uint8_t IndicatorPhase[66];
extern int32_t FlameTimers[66][2];
extern int32_t FlameOffsets[66][2];
extern int32_t FlameLives[66][2];

// A special world object as its drawing passes it: where it stands, which way it faces, and
// a number that is its own for the whole level (its lamp-trail key).
struct LIGHT_OBJECT {
    float position[3];
    int16_t heading;
    uint32_t identity;
    int32_t hits;  // times hit again soon after (the repeat-hit ring), 0 when not in it
};

void DrawHeadlights(int32_t car);
void DrawBrakeLights(int32_t car);
void DrawTailLights(int32_t car);
void DrawReversingLights(int32_t car);
// side 0, 1, or 2 for both.
void DrawIndicators(int32_t car, int32_t side);
void DrawIndicatorLight(int32_t car, int32_t point, uint32_t flag);
void DrawSirenLights(int32_t car, const int16_t* angle, float rate);
void AddCarLight(const float view[3], const float world[3], int16_t pitch, int16_t heading, int32_t type,
                 int32_t directional, int32_t car, int32_t trail);

// state 512 red, 1024 amber, 2048 green.
void DrawLampFlare(const LIGHT_OBJECT* object, const float offset[3], int16_t state);
void DrawLightGlow(const LIGHT_OBJECT* object, const float offset[3], int32_t type, int32_t size, int32_t intensity);
void DrawStreetLamp(const LIGHT_OBJECT* object, const float offset[3], int32_t type, int32_t size);

void EmitExhaust(int32_t car, int32_t level);
void EmitDamageSmoke(int32_t car, int32_t heavy, int32_t level);
void EmitEngineFire(int32_t car);
// Not called by the game: zeroes the flame tables.
void ClearSmokeEmitterTables();
