// Quads lying on the ground: the pool of light ahead of a car at night and the soft shadow
// under a pedestrian (and under the HUD's target beacons). Each corner follows the ground.
#pragma once

#include <cstdint>

constexpr int HEADLIGHT_POOL_LIMIT = 65;
constexpr int PED_SHADOW_LIMIT = 64;

extern int32_t HeadlightPoolCars[HEADLIGHT_POOL_LIMIT];
extern int32_t HeadlightPoolCount;
// The pedestrians' positions (drawing frame) as their drawing queues them.
extern float PedShadowList[PED_SHADOW_LIMIT][3];
extern int32_t PedShadowCount;
// The blob's colour, set by each user before drawing.
extern float GlowSpriteColour[3];

// A full queue takes no more.
void QueueHeadlightPool(int32_t car);
void QueuePedestrianShadow(const float position[3]);
void DrawHeadlightPool(int32_t car);
void DrawShadowBlob(const float position[3], int32_t half);
void SetupHeadlightPoolTexture();
void SetupCarLightTexture();
