// Drawing the cars: bodies from their own dented copies, wheels turning and steering, shadows on
// the ground, the flying hubcap.
#pragma once

#include <cstdint>

#include "platform/maths.h"

// The spin angle of each car's front and rear axle; it does not advance while paused.
extern int32_t FrontWheelSpin[66], RearWheelSpin[66];
extern const struct TEXTURE_DETAIL* CarShadowTexture;

// Mode 1 tests the texture's alpha, mode 0 draws every texel; a mode already set is not set again.
void SetCarAlphaMode(int32_t mode);
// The drawing rotation of a car from its record (also what CarMatrix holds once it is drawn).
void BuildCarMatrix(int car, MATRIX* out);
// slot -1 is the player's car; otherwise car = slot + 1.
void DrawCar(int car, int slot);
void DrawTrafficCars();
void DrawCarWheels(int car, const MATRIX* matrix, int visibility);
void InitCarShadow();
void DrawCarShadow(int car);
void DrawFlyingHubcap();
