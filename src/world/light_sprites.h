// Lights drawn as camera-facing quads through the sprite list: the lamp sprites and glows the
// car and world lights append, the table of light types, their drawers, and the light trails
// that streak a moving light across the screen at night.
#pragma once

#include <cstddef>
#include <cstdint>

#include "world/effects_pools.h"

struct LIGHT_TYPE {
    uint32_t r, g, b;
    float baseSize, peakSize;  // half-sizes in view units
    float floor;               // brightness at the base end and at the start of the distance fade
    uint32_t flags;
};
static_assert(sizeof(LIGHT_TYPE) == 28);

// LIGHT_TYPE flags.
constexpr uint32_t LIGHT_CUBED_COSINE = 0x1;
constexpr uint32_t LIGHT_SOFT_BLUE = 0x2;
constexpr uint32_t LIGHT_SIDE_FALLOFF = 0x4;
constexpr uint32_t LIGHT_NEAR_FADE = 0x8;

constexpr int LIGHT_TYPE_COUNT = 14;
extern const LIGHT_TYPE LightTypes[LIGHT_TYPE_COUNT];

// Lamp-sprite flags.
constexpr uint32_t LAMP_REAR = 0x20;
constexpr uint32_t LAMP_FRONT_INDICATOR = 0x40;
constexpr uint32_t LAMP_REAR_INDICATOR = 0x80;
constexpr uint32_t LAMP_REVERSING = 0x100;
// Glow flags and trail classes.
constexpr uint32_t GLOW_CAR = 0x20000;
constexpr uint32_t GLOW_WORLD = 0x40000;
constexpr uint32_t TRAIL_LAMP = 0x200000;
constexpr uint32_t TRAIL_CAR = 0x800000;
constexpr uint32_t TRAIL_CLASSES = 0xe00000;
constexpr uint16_t GLOW_DIRECTIONAL = 0x80;

struct LAMP_SPRITE {
    float view[3];
    float world[3];  // read by the rear-lamp drawer, for road glints
    int32_t car;
    int32_t light;  // the rear lamp's trail slot in its car, 4..7
    uint16_t intensity;
    int16_t pitch;
    int16_t heading;
    uint8_t reserved[42];
    SPRITE_LINK link;
};
static_assert(offsetof(LAMP_SPRITE, link) == offsetof(SMOKE_PARTICLE, link));

struct GLOW {
    float view[3];
    float world[3];
    int32_t car;    // -1 none
    int32_t trail;  // -1 none
    uint16_t type;  // car glows: light type | GLOW_DIRECTIONAL; world glows: light type
    uint16_t intensity;
    int16_t pitch;    // world glows: the object's heading
    int16_t heading;  // world glows: the size in quarter units
    uint8_t reserved[40];
    SPRITE_LINK link;
};
static_assert(offsetof(GLOW, link) == offsetof(SMOKE_PARTICLE, link));

struct TRAIL_POINT {
    int32_t x, y;
};

struct TRAIL_SLOT {
    TRAIL_POINT ring[4];  // by frame number & 3
    uint16_t lastFrame;
    uint16_t inUse;
    uint32_t key;
};
static_assert(sizeof(TRAIL_SLOT) == 40);

constexpr int CAR_TRAIL_SLOTS = 8;  // 0..3 headlights, 4..7 rear lamps
constexpr int LAMP_TRAIL_COUNT = 30;
extern TRAIL_SLOT CarTrails[66][CAR_TRAIL_SLOTS];
extern TRAIL_SLOT LampTrails[LAMP_TRAIL_COUNT];
extern uint32_t LampTrailKeys[LAMP_TRAIL_COUNT];
extern int32_t LampTrailKeyCount;

// The lamp-trail slot that holds key this frame, or -1 (the key then waits for a slot).
int32_t AddLampFlare(uint32_t key);
// Once per frame after the view: hands free slots to the waiting keys.
void UpdateLampFlares();
// Forgets every trail.
void ClearLightTrails();
// Empties the lamp sprites drawn this frame and the lamps waiting for a trail slot; the slots
// themselves and their trails stay.
void ClearLampFlareLists();

void DrawReversingLightSprite(SPRITE_LINK* entry);
void DrawRearLightSprite(SPRITE_LINK* entry);
void DrawFrontIndicatorSprite(SPRITE_LINK* entry);
void DrawRearIndicatorSprite(SPRITE_LINK* entry);
void DrawGlowSprite(SPRITE_LINK* entry);
void DrawCarLightSprite(SPRITE_LINK* entry);

// The viewing angles of a lamp axis (pitch, heading) seen at a view position, wrapped and
// absolute; signed copies where asked.
void GetLampViewAngles(const float view[3], int16_t pitch, int16_t heading, int32_t* v, int32_t* h,
                       int32_t* signedV = nullptr, int32_t* signedH = nullptr);
