// What the weather drawers share: the camera-space projection and the render state.
#pragma once

#include "platform/maths.h"

struct TEXTURE_DETAIL;

struct PROJECTED {
    float x, y;        // screen
    float reciprocal;  // ReciprocalTable entry of the depth
    float scale;       // FocalLength x reciprocal
};

VECTOR WorldToCamera(float x, float y, float z);
PROJECTED ProjectCameraPoint(const VECTOR& v);

struct WEATHER_DRAWING {
    int keptDepthMask;
};
// Palette 0, texture times colour, the texture's page, additive blending, no depth writes;
// false (nothing set) when the page cannot be shown.
bool BeginWeatherDrawing(const TEXTURE_DETAIL* texture, WEATHER_DRAWING* drawing);
void EndWeatherDrawing(const WEATHER_DRAWING& drawing);
