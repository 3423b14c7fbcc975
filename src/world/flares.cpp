// The sun flare and the searchlights.
#include "world/flares.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Engine/3dfx/render.h"
#include "Engine/3dfx/screen.h"
#include "Engine/3dfx/texture_cache.h"
#include "Engine/polygon/polygons.h"
#include "frontend/config.h"
#include "frontend/gvars.h"
#include "platform/maths.h"
#include "platform/startup.h"
#include "vehicles/cars.h"
#include "world/effects.h"
#include "world/lighting.h"
#include "world/sprites.h"

FLARE_ELEMENT SunElement = {"SUN2", nullptr, 255, 240, 192, 0, 0, 0, 24};
FLARE_ELEMENT GlareElement = {"CARLYT", nullptr, 255, 240, 192, 0, 0, 0, 120};
FLARE_ELEMENT FlareRings[FLARE_RING_COUNT] = {
    {"CARLIGHT", nullptr, 0, 0, 207, 0, 0, 0, 32},    {"CARLIGHT", nullptr, 179, 74, 8, 0, 0, 0, 96},
    {"CARLIGHT", nullptr, 207, 0, 0, 0, 0, 0, 96},    {"CARLIGHT", nullptr, 0, 207, 0, 0, 0, 0, 32},
    {"CARLIGHT", nullptr, 0, 0, 207, 0, 0, 0, 128},   {"CARLIGHT", nullptr, 207, 207, 0, 0, 0, 0, 64},
    {"CARLIGHT", nullptr, 207, 0, 0, 0, 0, 0, 64},    {"CARLIGHT", nullptr, 0, 0, 207, 0, 0, 0, 96},
};
int32_t SunVisibility = 64;
SEARCHLIGHT Searchlights[SEARCHLIGHT_COUNT];

constexpr int32_t SEARCHLIGHT_CITY = 2;
constexpr float SUN_OOW = 1.5307372e-05f;
constexpr float SUN_TEST_OOW = 1.5309246e-05f;

static constexpr SEARCHLIGHT CitySearchlights[SEARCHLIGHT_COUNT] = {
    {300, 10, 350, 800, 547, 600, 15, 25, 1600, 15, 0.45f, 108},
    {100, 15, 300, 650, 1312, 400, 10, 12, 0, 1, 0.45f, 90},
    {4000, 12, 100, 700, 2647, 400, 7, 8, 300, 0, 0.5f, 120},
    {3946, 20, 3800, 900, 0, 450, 13, 40, 1700, 30, 0.3f, 90},
    {3920, 5, 3350, 600, 2567, 250, 13, 15, 1024, 4, 0.55f, 90},
    {3800, 5, 3600, 600, 1024, 300, 10, 20, 2000, 12, 0.45f, 105},
};

void InitEffectSlots() {
    SunElement.texture = SunTexture;
    for (FLARE_ELEMENT& ring : FlareRings) ring.texture = CarLightTexture;
    SunVisibility = 64;
}

void InitSearchlights() {
    for (int i = 0; i < SEARCHLIGHT_COUNT; i++)
        Searchlights[i] = CurrentCity == SEARCHLIGHT_CITY ? CitySearchlights[i] : SEARCHLIGHT{};
}

// ---- Screen-space quads --------------------------------------------------------------------

static GrVertex ScreenVertex(float x, float y, float oow, float r, float g, float b) {
    GrVertex v{};
    v.x = x;
    v.y = y;
    v.oow = oow;
    v.a = 255.0f;
    SetSpriteColour(&v, r, g, b);
    return v;
}

static void DrawScreenQuad(GrVertex* v) {
    DrawSpriteTriangle(&v[0], &v[1], &v[2]);
    DrawSpriteTriangle(&v[2], &v[3], &v[0]);
}

// The square of an element turned about its centre by angle; false when it lies off screen.
static void DrawFlareSquare(const FLARE_ELEMENT* element, float oow, int32_t angle) {
    const float e = element->size / 2 * ViewWindowScale * float(ScreenWidth) / 640.0f;
    const float x = element->x, y = element->y;
    if (x + e < 0 || x - e >= float(ScreenWidth) || y + e < 0 || y - e >= float(ScreenHeight)) return;
    const EFFECT_TEXTURE& t = *element->texture;
    const float c = GetCosine(angle), s = GetSine(angle);
    const float corner[4][2] = {{-e, -e}, {e, -e}, {e, e}, {-e, e}};
    const float tu[4] = {t.u + 1, t.w, t.w, t.u + 1}, tv[4] = {t.v + 1, t.v + 1, t.h, t.h};
    const float i = element->intensity;
    GrVertex v[4];
    for (int k = 0; k < 4; k++) {
        const float dx = corner[k][0] * c - corner[k][1] * s, dy = corner[k][0] * s + corner[k][1] * c;
        v[k] = ScreenVertex(x + dx, y + dy, oow, element->r * i, element->g * i, element->b * i);
        SetSpriteTexel(&v[k], tu[k], tv[k]);
    }
    SelectEffectTexture(element->texture);
    DrawScreenQuad(v);
}

void DrawFlareSprite(const FLARE_ELEMENT* element, float oow) {
    if (!element->texture || !LensFlareEnabled) return;
    DrawFlareSquare(element, oow, 0);
}

void DrawFlareElement(const FLARE_ELEMENT* element, float oow, int32_t angle) {
    if (!element->texture) return;
    DrawFlareSquare(element, oow, angle);
}

// ---- The sun -------------------------------------------------------------------------------

// How much of the sun the scene leaves unhidden: the pixels an 8 x 8 square just in front of
// it gets through the depth test. Off screen the last count stands.
static float MeasureSunVisibility(int32_t px, int32_t py, float cx, float cy) {
    if (!GlideActive) return 1.0f;
    if (float(px) > 3 && float(px) < 2 * cx - 3 && float(py) > 3 && float(py) < 2 * cy - 3) {
        RenderInterface.grSstResetPerfStats();
        SetColorCombine(COMBINE_VERTEX_COLOUR);
        SetSpriteBlend(BLEND_ADDITIVE);
        const float x = float(px), y = float(py);
        GrVertex v[4] = {ScreenVertex(x - 4, y - 4, SUN_TEST_OOW, 0, 0, 0), ScreenVertex(x + 4, y - 4, SUN_TEST_OOW, 0, 0, 0),
                         ScreenVertex(x + 4, y + 4, SUN_TEST_OOW, 0, 0, 0), ScreenVertex(x - 4, y + 4, SUN_TEST_OOW, 0, 0, 0)};
        DrawScreenQuad(v);
        SetColorCombine(COMBINE_TEXTURE_TIMES_COLOUR);
        CurrentColorCombine = -1;
        RenderInterface.grSstIdle();
        GrSstPerfStats_t stats{};
        RenderInterface.grSstPerfStats(&stats);
        SunVisibility = int32_t(std::min<FxU32>(stats.pixelsOut, 64));
    }
    return float(SunVisibility) / 64.0f;
}

static void WhitenView(float k) {
    SetColorCombine(COMBINE_VERTEX_COLOUR);
    SetSpriteBlend(BLEND_ADDITIVE);
    const float oow = GlideActive ? 1.0f : 0.015625f;
    GrVertex v[4] = {ScreenVertex(ViewWindow.left, ViewWindow.top, oow, k, k, k),
                     ScreenVertex(ViewWindow.right, ViewWindow.top, oow, k, k, k),
                     ScreenVertex(ViewWindow.right, ViewWindow.bottom, oow, k, k, k),
                     ScreenVertex(ViewWindow.left, ViewWindow.bottom, oow, k, k, k)};
    DrawScreenQuad(v);
}

void DrawSunFlare() {
    if (!RenderInterfaceReady || MirrorPass || Night || !LensFlareEnabled || Dawn || Dusk || Raining) return;
    const float width = float(ScreenWidth) * ViewWindowScale;
    SelectPalette(0);
    SetColorCombine(COMBINE_TEXTURE_TIMES_COLOUR);
    SetSpriteBlend(BLEND_ADDITIVE);
    VECTOR sun{0.0f, -10000.0f, 32000.0f, 0.0f};
    CurrentMatrix = &CameraMatrix;
    ApplyMatrixTransposed(&sun);
    if (sun.z < NEAR_PLANE_Z) return;
    const float f = FocalLength * SpriteReciprocal(sun.z);
    const float sx = sun.x * f, sy = sun.y * f;
    const float cx = SnapScreenCentre.x - SNAP_BIAS, cy = SnapScreenCentre.y - SNAP_BIAS;
    const int32_t px = int32_t(cx + sx), py = int32_t(cy + sy);
    SunElement.intensity = 1.0f;
    SunElement.x = float(px);
    SunElement.y = float(py);
    SunElement.size = 24;
    DrawFlareSprite(&SunElement, SUN_OOW);
    RenderInterface.grLfbConstantDepth(2);
    const float v = MeasureSunVisibility(px, py, cx, cy);
    const float d = std::sqrt(sx * sx + sy * sy);
    GlareElement.texture = CarLytTexture;
    GlareElement.intensity = (width - std::min(d, width)) / width * v;
    GlareElement.x = float(px);
    GlareElement.y = float(py);
    GlareElement.size = 120.0f;
    SetSpriteBlend(BLEND_ADDITIVE);
    DrawFlareElement(&GlareElement, SUN_OOW, int32_t(float(px << 10) / (640.0f * ViewWindowScale)));
    RenderInterface.grDepthBufferMode(GR_DEPTHBUFFER_DISABLE);
    if (d < width) {
        const float ring = (width - d) / (2 * width) * v;
        for (int i = 0; i < FLARE_RING_COUNT; i++) {
            FLARE_ELEMENT& r = FlareRings[i];
            r.intensity = ring;
            r.x = cx + sx * float(2 * i - 9) / 8;
            r.y = cy + sy * float(2 * i - 9) / 8;
            if (r.intensity > 0) DrawFlareSprite(&r, 1.0f);
        }
    }
    if (d < width / 2) WhitenView((140.0f - d / (width / 2) * 140.0f) * v);
    RenderInterface.grDepthBufferMode(GR_DEPTHBUFFER_WBUFFER);
    CurrentColorCombine = -1;
}

// ---- Searchlights --------------------------------------------------------------------------

static int32_t WrapAngle(int32_t a) { return ((a + 2048) & ANGLE_MASK) - 2048; }

// Beyond 100000 from the site the beam fades and its far end sinks.
int32_t SearchlightIntensity(const SEARCHLIGHT* beam, float* lift) {
    const int32_t ax = std::abs(int32_t(CameraPosition.x) + 43000), az = std::abs(int32_t(CameraPosition.z) - 170000);
    const int32_t d = std::max(ax, az) + std::min(ax, az) / 2;
    *lift = 0.0f;
    if (d <= 100000) return beam->intensity;
    *lift = float(d - 100000) / 400000.0f;
    return beam->intensity - (d - 100000) / 2000;
}

void DrawSearchlightBeam(const SEARCHLIGHT* beam) {
    if (std::abs(WrapAngle(beam->heading - CameraAngles.y)) > 1024 || beam->period <= 0) return;
    VECTOR dir{-GetSine(beam->heading), GetSine(beam->pitch), GetCosine(beam->heading), 0.0f};
    CurrentMatrix = &CameraMatrix;
    ApplyMatrixTransposed(&dir);
    if (!(dir.z > 0.0f)) return;
    const float k = FocalLength * (float(ScreenWidth) * ViewWindowScale / 640.0f) / dir.z;
    const int64_t t = TickCounter;
    const float o = GetSine(int32_t(((t + beam->spreadPhase) << 12) / beam->period) & ANGLE_MASK);
    const float half = beam->baseWidth / 1000.0f;
    const float spread = (o * beam->spreadWobble + beam->spread) / 1000.0f;
    const int32_t sweep = FixedSineTable[size_t(((t + beam->sweepPhase) << 12) / beam->period) & ANGLE_MASK];
    const int32_t q = ((sweep * beam->sweepAmplitude) / 4096 + beam->sweepCentre) & ANGLE_MASK;
    const float cq = GetCosine(q), sq = GetSine(q);
    float lift;
    const int32_t intensity = SearchlightIntensity(beam, &lift);
    if (intensity <= 0) return;
    const float ex = dir.x + sq * beam->length, ey = dir.y - (0.01f * o * beam->spreadWobble + 1) * beam->length + lift;
    float p[5][2] = {{dir.x, dir.y},
                     {dir.x - cq * half, dir.y - sq * half},
                     {ex - cq * spread, ey - sq * spread},
                     {ex + cq * spread, ey + sq * spread},
                     {dir.x + cq * half, dir.y + sq * half}};
    const EFFECT_TEXTURE& tx = *SpotlightTexture;
    const float tu[5] = {tx.u, tx.u, tx.w, tx.w, tx.u}, tv[5] = {(tx.v + tx.h) / 2, tx.v, tx.v, tx.h, tx.h};
    const float cx = SnapScreenCentre.x - SNAP_BIAS, cy = SnapScreenCentre.y - SNAP_BIAS;
    GrVertex v[5];
    for (int i = 0; i < 5; i++) {
        if (MirrorPass) p[i][0] = -p[i][0];
        const float c = float(intensity);
        v[i] = ScreenVertex(p[i][0] * k + cx, p[i][1] * k + cy, 1e-06f, c, c, c);
        SetSpriteTexel(&v[i], tu[i], tv[i]);
    }
    DrawSpriteTriangle(&v[0], &v[1], &v[2]);
    DrawSpriteTriangle(&v[0], &v[2], &v[3]);
    DrawSpriteTriangle(&v[0], &v[3], &v[4]);
}

void DrawSearchlights() {
    if (CurrentCity != SEARCHLIGHT_CITY || !SpotlightTexture) return;
    SetColorCombine(COMBINE_TEXTURE_TIMES_COLOUR);
    SelectEffectTexture(SpotlightTexture);
    constexpr uint8_t SCREEN_BLEND = 4;
    if (CurrentBlendMode != SCREEN_BLEND) {
        CurrentBlendMode = SCREEN_BLEND;
        RenderInterface.grAlphaBlendFunction(GR_BLEND_ONE, GR_BLEND_ONE_MINUS_SRC_COLOR, GR_BLEND_ONE, GR_BLEND_ZERO);
    }
    const int depthMask = SetDepthMask(0);
    for (const SEARCHLIGHT& beam : Searchlights) DrawSearchlightBeam(&beam);
    SetDepthMask(depthMask);
}
