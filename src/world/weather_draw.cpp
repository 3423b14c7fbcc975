// The projection and render state of the weather drawers.
#include "world/weather_draw.h"

#include "Engine/3dfx/screen.h"
#include "Engine/3dfx/texture_cache.h"
#include "platform/draw2d.h"
#include "world/textures.h"

// Moves world points into camera space, projects them to the screen, and brackets weather drawing
// with its render state. WorldToCamera leaves CameraMatrix selected, whatever was current before.
// Depth must be range-checked before ProjectCameraPoint, which does no check of its own.
VECTOR WorldToCamera(float x, float y, float z) {
    VECTOR v = {x - CameraPosition.x, y - CameraPosition.y, z - CameraPosition.z, 0.0f};
    CurrentMatrix = &CameraMatrixTransposed;
    ApplyMatrixTransposed(&v);
    CurrentMatrix = &CameraMatrix;
    return v;
}

PROJECTED ProjectCameraPoint(const VECTOR& v) {
    const float r = ReciprocalTable[ReciprocalIndex(v.z)];
    const float s = FocalLength * r;
    return {v.x * s + ScreenCentre.x, v.y * s + ScreenCentre.y, r, s};
}

bool BeginWeatherDrawing(const TEXTURE_DETAIL* texture, WEATHER_DRAWING* drawing) {
    SelectPalette(0);
    // On false the depth mask is untouched, so callers skip EndWeatherDrawing.
    if (!UseTexturePage(texture->page)) return false;
    UseColourCombine(COMBINE_TEXTURE_TIMES_VERTEX);
    UseBlendMode(BLEND_ADDITIVE);
    drawing->keptDepthMask = SetDepthMask(0);
    return true;
}

void EndWeatherDrawing(const WEATHER_DRAWING& drawing) { SetDepthMask(drawing.keptDepthMask); }
