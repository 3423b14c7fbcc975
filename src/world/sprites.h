// The sprite list of one drawn view: smoke-pool particles, lamp sprites and glows, linked in
// view-depth order and drawn in one pass with depth writes off, each by the drawer its flag
// bits choose; and the drawers of the smoke-pool particles.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/glide.h"
#include "world/effects_pools.h"

// Null when the list is empty.
extern SPRITE_LINK* SpriteListHead;
// CameraMode at the end of the last sprite pass; 0 at level start.
extern uint8_t SpriteCameraMode;

// The record an entry of the sprite list belongs to.
template <typename RECORD>
RECORD* SpriteRecord(SPRITE_LINK* link) {
    return reinterpret_cast<RECORD*>(reinterpret_cast<char*>(link) - offsetof(RECORD, link));
}

// Walks from the head while the entry is nearer than the current one and links it after the
// entry where the walk stopped, so the first entry of a pass stays at the head.
void InsertSprite(SPRITE_LINK* entry, float depth);
void BuildSpriteList();
void SortSmokeSprites();
void SortLampFlares();
void SortCarLights();
void DrawSpriteList();

void DrawSmokeSprite(SPRITE_LINK* entry);
void DrawSplashSprite(SPRITE_LINK* entry);
void DrawPuffSprite(SPRITE_LINK* entry);
void DrawSparkSprite(SPRITE_LINK* entry);

// ---- Shared by the sprite drawers ----
// Sets the blend mode through the cache (2 darkening, 3 additive).
void SetSpriteBlend(int mode);
// Texture times colour with the texture's page; false when the page is not resident.
bool SelectEffectTexture(const EFFECT_TEXTURE* texture);
// A view-space point on the screen: x and y set, oow the reciprocal of the depth.
void ProjectSpriteVertex(GrVertex* out, float x, float y, float depth);
// The reciprocal-table entry of a view depth.
float SpriteReciprocal(float depth);
// Colour held inside 0..255.
void SetSpriteColour(GrVertex* v, float r, float g, float b);
// Texture coordinates times the vertex's oow.
void SetSpriteTexel(GrVertex* v, float u, float t);
void DrawSpriteTriangle(const GrVertex* a, const GrVertex* b, const GrVertex* c);
