// The effect particle pools: smoke-pool particles (smoke, columns, sparks, splash drops, fire
// puffs), debris pieces and litter, each a fixed array with a stack of free slots, and the
// effect textures and shape tables they draw with.
#pragma once

#include <cstddef>
#include <cstdint>

#include "world/textures.h"

constexpr int SMOKE_POOL_SIZE = 200;
constexpr int DEBRIS_POOL_SIZE = 200;
constexpr int LITTER_POOL_SIZE = 100;
constexpr int SHAPE_ORIENTATIONS = 256;

// Smoke-pool and sprite-list flag bits.
constexpr uint32_t PARTICLE_ALIVE = 0x2;
constexpr uint32_t PARTICLE_SMOKE = 0x4;
constexpr uint32_t PARTICLE_SPARK = 0x8;
constexpr uint32_t PARTICLE_PUFF = 0x1000;
constexpr uint32_t PARTICLE_DARK_SMOKE = 0x2000;
constexpr uint32_t PARTICLE_EXHAUST = 0x4000;
constexpr uint32_t PARTICLE_SPLASH = 0x8000;
constexpr uint32_t PARTICLE_TINTED = 0x10000;
constexpr uint32_t PARTICLE_DARK_COLUMN = 0x80000;
constexpr uint32_t PARTICLE_LIGHT_COLUMN = 0x100000;
constexpr uint32_t PARTICLE_COLUMN = PARTICLE_DARK_COLUMN | PARTICLE_LIGHT_COLUMN;
constexpr uint32_t PARTICLE_FOG_TESTED = 0x1000000;

// The part of every sprite-list entry the list itself uses. Smoke particles, lamp sprites and
// glows all carry one at the same place.
struct SPRITE_LINK {
    uint32_t flags;
    int16_t index;  // smoke particles: the record's own slot
    int16_t spare;
    float depth;  // the view z the entry was inserted with
    SPRITE_LINK* previous;
    SPRITE_LINK* next;
};

struct SMOKE_PARTICLE {
    float position[3];
    float view[3];     // relative to the camera, in view space; filled by the sprite list
    float motionA[3];  // velocity; sparks: the position one step ago
    float motionB[3];  // smoke: taken off the velocity each step; columns: y is the rise
    float motionC[3];  // sparks: the position two steps ago
    int32_t size;      // sparks: the spark kind
    int32_t intensity;
    int32_t fade;
    int32_t growth;
    uint16_t life;
    uint16_t halfLife;
    SPRITE_LINK link;
};
static_assert(offsetof(SMOKE_PARTICLE, view) == 12 && offsetof(SMOKE_PARTICLE, motionC) == 48);
static_assert(offsetof(SMOKE_PARTICLE, size) == 60 && offsetof(SMOKE_PARTICLE, life) == 76);
static_assert(offsetof(SMOKE_PARTICLE, link) == 80);

struct DEBRIS_PIECE {
    int32_t position[3];
    int32_t velocity[3];
    uint16_t life;
    uint16_t flags;
    int16_t index;
    uint16_t angle;  // 0..255
    int32_t spin;
    int32_t shape;  // odd: the small triangle
    int32_t bounces;
    uint8_t colour[3];
};
static_assert(sizeof(DEBRIS_PIECE) == 48);
static_assert(offsetof(DEBRIS_PIECE, life) == 24 && offsetof(DEBRIS_PIECE, spin) == 32);
static_assert(offsetof(DEBRIS_PIECE, colour) == 44);

struct LITTER_PIECE {
    float position[3];
    float velocity[3];
    uint16_t life;  // 700 at spawn, not counted down
    uint16_t flags;
    int16_t index;
    uint16_t angle;  // 0..255 into the shape table
    int32_t spin;
    uint8_t colour[3];
    uint16_t phases[2];  // flutter, 12-bit angles
    uint8_t steps[2];
    uint8_t kind;  // 1 leaf, 2..5 paper
};
static_assert(sizeof(LITTER_PIECE) == 48);
static_assert(offsetof(LITTER_PIECE, spin) == 32 && offsetof(LITTER_PIECE, colour) == 36);
static_assert(offsetof(LITTER_PIECE, phases) == 40 && offsetof(LITTER_PIECE, kind) == 46);

// A texture of the effects with its rectangle as left, top, right and bottom texel edges.
struct EFFECT_TEXTURE {
    int32_t page;
    float u, v, w, h;
};

struct SHAPE_VERTEX {
    float x, y, z;
};
using SHAPE_TABLE = SHAPE_VERTEX[SHAPE_ORIENTATIONS][3];

extern SMOKE_PARTICLE SmokeParticles[SMOKE_POOL_SIZE];
extern int16_t SmokeFreeList[SMOKE_POOL_SIZE];
extern int32_t SmokeInUse;
extern DEBRIS_PIECE DebrisPieces[DEBRIS_POOL_SIZE];
extern int16_t DebrisFreeList[DEBRIS_POOL_SIZE];
extern int32_t DebrisInUse;
extern LITTER_PIECE LitterPieces[LITTER_POOL_SIZE];
extern int16_t LitterFreeList[LITTER_POOL_SIZE];
extern int32_t LitterInUse;

extern SHAPE_TABLE SmallDebrisShapes, LargeDebrisShapes, LitterShapes, LeafShapes;

// Null while the level has no texture of that name.
extern const EFFECT_TEXTURE* DebrisTexture;
extern const EFFECT_TEXTURE* SparkTexture;
extern const EFFECT_TEXTURE* SmokeTexture;
extern const EFFECT_TEXTURE* BirdTextures[2];
extern const EFFECT_TEXTURE* LitterTextures[4];
extern const EFFECT_TEXTURE* LightTexture;
extern const EFFECT_TEXTURE* CarLytTexture;
extern const EFFECT_TEXTURE* SpotlightTexture;
extern const EFFECT_TEXTURE* LeafTexture;
extern const EFFECT_TEXTURE* CarLightTexture;
extern const EFFECT_TEXTURE* GlowTexture;
extern const EFFECT_TEXTURE* SunTexture;
extern const EFFECT_TEXTURE* CopFlareTexture;
// The current wind's amplitude, 10 x the sine of its third phase.
extern float WindAmplitude;

// Looks the effect textures up in the level's table and keeps adjusted copies; the table's
// own records are left as they are.
void LoadEffectTextures();
void BuildShapeTables();
void ResetSmokePool();
void ResetDebrisPool();
void ResetLitterPool();

// A free slot, or -1 when the pool is full (debris: also while debris is switched off).
int32_t AllocSmoke();
int32_t AllocDebris();
int32_t AllocLitter();
// Gives a slot back once: the record's flags are cleared, and a slot that is not alive (or
// outside the pool) is refused.
void FreeSmoke(int32_t index);
void FreeDebris(int32_t index);
void FreeLitter(int32_t index);

// One motion step of every live particle and debris piece.
void UpdateSmoke();
void UpdateDebris();

// Not called by the game: a debris piece filled from its arguments.
void SpawnDebrisPiece(const float position[3], const float velocity[3], const uint8_t colour[3], int32_t life,
                      int32_t spin);
