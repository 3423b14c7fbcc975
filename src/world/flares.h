// The sun with its lens flare, and the searchlights sweeping the night sky of city 2: both
// drawn in screen space over the finished 3D view.
#pragma once

#include <cstdint>

#include "world/effects_pools.h"

struct FLARE_ELEMENT {
    const char* textureName;  // informative only
    const EFFECT_TEXTURE* texture;
    uint8_t r, g, b;
    float intensity;
    float x, y;  // screen position
    float size;  // diameter at 640 pixels width
};

struct SEARCHLIGHT {
    int32_t heading, pitch;  // the beam's base direction
    int32_t sweepCentre;
    int32_t period;  // ticks
    int32_t sweepPhase;
    int32_t sweepAmplitude;
    float baseWidth;  // thousandths
    float spread;
    int32_t spreadPhase;
    float spreadWobble;
    float length;
    int32_t intensity;
};
static_assert(sizeof(SEARCHLIGHT) == 48);

constexpr int FLARE_RING_COUNT = 8;
constexpr int SEARCHLIGHT_COUNT = 6;

extern FLARE_ELEMENT SunElement, GlareElement, FlareRings[FLARE_RING_COUNT];
// Unhidden pixels of the sun's 8 x 8 test square in the last measured frame.
extern int32_t SunVisibility;
extern SEARCHLIGHT Searchlights[SEARCHLIGHT_COUNT];

void InitEffectSlots();
void InitSearchlights();
void DrawSearchlights();
void DrawSearchlightBeam(const SEARCHLIGHT* beam);
// The beam's brightness from where the camera is; the far end sinks by lift.
int32_t SearchlightIntensity(const SEARCHLIGHT* beam, float* lift);
void DrawFlareSprite(const FLARE_ELEMENT* element, float oow);
void DrawFlareElement(const FLARE_ELEMENT* element, float oow, int32_t angle);
