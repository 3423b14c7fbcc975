// Per-view state of the model drawing: the dynamic lights and those that reach one model, the
// heading rotations with their per-frame products with the camera, the view frustum and the
// sphere tests that decide whether and how an object is drawn.
#pragma once

#include <cstdint>

#include "Engine/3dfx/model.h"
#include "platform/maths.h"
#include "world/textures.h"

constexpr int DYNAMIC_LIGHT_LIMIT = 20;

struct DYNAMIC_LIGHT {
    float x, y, z;  // camera space
    int32_t radius;
    float r, g, b;  // 0..255, scaled by the night light level
    float radiusSquared;
    float inverseRadiusSquared;
};
static_assert(sizeof(DYNAMIC_LIGHT) == 36);

struct QUEUED_LIGHT {
    float x, y, z;  // world space
    int32_t radius;
    float r, g, b;  // as given
};
static_assert(sizeof(QUEUED_LIGHT) == 28);

extern DYNAMIC_LIGHT DynamicLights[DYNAMIC_LIGHT_LIMIT];
extern int32_t DynamicLightCount;
extern QUEUED_LIGHT QueuedLights[DYNAMIC_LIGHT_LIMIT];
extern int32_t QueuedLightCount;
extern int32_t ModelLights[DYNAMIC_LIGHT_LIMIT];
extern int32_t ModelLightCount;

// One rotation of the table or the angle cache, in a slot of 64 bytes.
struct ROTATION_SLOT {
    MATRIX matrix;
    uint8_t pad[28];
};
static_assert(sizeof(ROTATION_SLOT) == 64);

constexpr int HEADING_COUNT = 4096;
// Entry i turns about the vertical axis by heading i x step; null while no table is built.
extern ROTATION_SLOT* RotationTable;
extern int32_t RotationTableEntries;
// (CameraMatrix · RotationTable[h]) transposed, valid while its stamp is RenderFrameCount.
extern ROTATION_SLOT AngleMatrixCache[HEADING_COUNT];
extern int32_t AngleMatrixStamps[HEADING_COUNT];
// LightDirection in the model space of headings 0, 1024, 2048 and 3072.
extern VECTOR QuarterTurnLights[4];

// World-space planes with the normal pointing out of the frustum.
extern PLANE FarPlane, NearPlane, LeftPlane, RightPlane, TopPlane, BottomPlane;
// Set by the sphere tests when the last sphere reaches past a side plane.
extern uint8_t NeedsScreenClip;
extern const TEXTURE_DETAIL* SeaTexture;

void ClearDynamicLights();
// Null when the list is full or the light cannot be seen (behind the camera it may still light
// the mirror's view).
DYNAMIC_LIGHT* AddDynamicLight(const float* position, int32_t radius, int32_t r, int32_t g, int32_t b);
void QueueDynamicLight(const float* position, int32_t radius, int32_t r, int32_t g, int32_t b);
// position in camera space.
void GatherObjectLights(const float* position, const MODEL* model);

// 4096 / step heading rotations, or null (logged) when the allocation fails: the heading
// models are then not drawn.
ROTATION_SLOT* BuildRotationTable(int32_t step);
void FreeRotationTable();
const TEXTURE_DETAIL* FindSeaTexture();

void SetupViewFrustum();
void SetFarDistance(int32_t distance);
// 0 invisible, 1 between near and far, 2 crossing the near plane.
int SphereVisible(const float* centre, float radius);
// As SphereVisible, and 3 when the sphere reaches beyond the far plane.
int SphereVisibleMap(const float* centre, float radius);
void PrepareQuarterTurnMatrices();
