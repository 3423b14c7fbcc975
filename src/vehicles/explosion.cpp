// The bomb's explosion: a fireball of coloured shells growing for 96 ticks, two flat rings of
// smoke spreading along the ground, a flash over the view and a light on the city around it.
#include <cmath>

#include "Engine/3dfx/lights.h"
#include "Engine/3dfx/render.h"
#include "Engine/3dfx/screen.h"
#include "Engine/3dfx/texture_cache.h"
#include "Engine/3dfx/transform.h"
#include "platform/draw2d.h"
#include "vehicles/chopper.h"
#include "world/textures.h"

// Draws the blast at ExplosionCentre as five shells built on the shared ExplosionSphere points,
// projected to the screen and drawn as triangle strips whose size and colour follow
// ExplosionTimer. AddExplosionLight stores the tick's colour in ExplosionColour, which the shells
// and the flash read, so it has to run before DrawExplosion for them to match the timer. Once the
// timer reaches EXPLOSION_TICKS neither does anything.
constexpr float SHELL_NEAR = 50.0f;
constexpr int STRIP_VERTICES = 2 * (EXPLOSION_RING_POINTS + 1);

// Fades from white through yellow to a darkening orange. The branches meet without a jump: t = 63
// gives 192, 192, 3 and t = 64 gives 191, 191, 0.
void GetExplosionColour(int32_t t, int32_t rgb[3]) {
    if (t < 64) rgb[0] = 255 - t, rgb[1] = 255 - t, rgb[2] = 255 - 4 * t;
    else if (t < 128) rgb[0] = 255 - t, rgb[1] = 319 - 2 * t, rgb[2] = 0;
    else rgb[0] = 383 - 2 * t, rgb[1] = 192 - t, rgb[2] = 0;
    // From t = 192 the last branch drops below zero, and the clamp holds it at black.
    for (int i = 0; i < 3; i++) rgb[i] = rgb[i] < 0 ? 0 : rgb[i] > 255 ? 255 : rgb[i];
}

void AddExplosionLight() {
    if (ExplosionTimer >= EXPLOSION_TICKS) return;
    int32_t c[3];
    GetExplosionColour(ExplosionTimer, c);
    for (int i = 0; i < 3; i++) ExplosionColour[i] = uint8_t(c[i]);
    AddDynamicLight(ExplosionCentre, 6000, c[0], c[1], c[2]);
}

struct SHELL {
    float radius;
    int32_t spin;
    int32_t r, g, b;
    bool flat, textured;
};

// A sphere vertex of ring n, point j, in camera space; false when too near to draw.
static bool ShellVertex(const SHELL& s, int n, int j, const TEXTURE_DETAIL* smoke, int corner, GrVertex* out) {
    // j runs one past the last point, so the modulo returns to point 0 and closes the ring.
    const VECTOR& u = ExplosionSphere[n][j % EXPLOSION_RING_POINTS];
    const float c = GetCosine(s.spin), sn = GetSine(s.spin);
    const float x = u.x * c + u.z * sn, z = -u.x * sn + u.z * c;
    // A flat shell spreads in x and z with its radius, but its height keeps the fixed factor 20,
    // so it grows outward without growing taller.
    VECTOR p = {ExplosionCentre[0] + x * s.radius - CameraPosition.x,
                ExplosionCentre[1] + u.y * (s.flat ? -20.0f : -s.radius) - CameraPosition.y,
                ExplosionCentre[2] + z * s.radius - CameraPosition.z, 0.0f};
    CurrentMatrix = &CameraMatrix;
    ApplyMatrix(&p);
    if (p.z < SHELL_NEAR) return false;
    const TRANSFORMED_VERTEX point = ProjectViewPoint(p.x, p.y, p.z);
    const float oow = point.oow;
    *out = GrVertex{};
    out->x = point.x;
    out->y = point.y;
    out->oow = oow;
    // Ring 3 keeps the full colour; each ring away from it loses 20 red, 30 green and 50 blue, so
    // ring 0 is down by 60, 90 and 150.
    const int32_t k = std::abs(3 - n);
    out->r = float(std::max(0, s.r - 20 * k));
    out->g = float(std::max(0, s.g - 30 * k));
    out->b = float(std::max(0, s.b - 50 * k));
    out->a = 255.0f;
    if (smoke) {
        const float tu = float(smoke->u) + ((corner & 1) ? float(smoke->width) : 0.0f);
        const float tv = float(smoke->v) + ((corner & 2) ? float(smoke->height) : 0.0f);
        out->tmuvtx[0].sow = tu * oow;
        out->tmuvtx[0].tow = tv * oow;
    }
    return true;
}

static void DrawExplosionShell(const SHELL& s) {
    const TEXTURE_DETAIL* smoke = s.textured ? FindTexture("SMOKE") : nullptr;
    if (s.textured && !smoke) return;
    UseBlendMode(BLEND_ADDITIVE);
    if (smoke) {
        SelectPalette(0);
        UseColourCombine(COMBINE_TEXTURE_TIMES_VERTEX);
        if (!UseTexturePage(smoke->page)) return;
    } else {
        UseColourCombine(COMBINE_VERTEX_COLOUR);
    }
    for (int n = 0; n + 1 < EXPLOSION_RINGS; n++) {
        GrVertex strip[STRIP_VERTICES];
        bool near[STRIP_VERTICES];
        for (int j = 0; j <= EXPLOSION_RING_POINTS; j++)
            for (int side = 0; side < 2; side++)
                near[2 * j + side] = !ShellVertex(s, n + side, j, smoke, (j & 1) | (side << 1), &strip[2 * j + side]);
        for (int v = 0; v + 2 < STRIP_VERTICES; v++) {
            // Triangles are dropped whole rather than cut at the near plane, as ShellVertex leaves
            // a vertex that is too near unfilled.
            if (near[v] || near[v + 1] || near[v + 2]) continue;
            RenderInterface.guDrawTriangleWithClip(&strip[v], &strip[v + 1], &strip[v + 2]);
        }
    }
    CurrentColorCombine = -1;
}

static void FlashView() {
    DrawTranslucentRect(ViewWindow.left, ViewWindow.top, ViewWindow.right - ViewWindow.left, ViewWindow.bottom - ViewWindow.top,
                        uint32_t(ExplosionColour[0]) << 16 | uint32_t(ExplosionColour[1]) << 8 | ExplosionColour[2]);
}

void DrawExplosion() {
    if (ExplosionTimer >= EXPLOSION_TICKS || !RenderInterfaceReady) return;
    // At tick 50 this is 900, so the two flat shells below have radii of 2800 and 8400.
    const float r = float(ExplosionTimer * 8 + 500);
    const int32_t c[3] = {ExplosionColour[0], ExplosionColour[1], ExplosionColour[2]};
    const int32_t spin = ExplosionSpin[1];
    const SHELL shells[5] = {
        {r - 20.0f, ExplosionSpin[0], c[0], c[1], c[2], false, false},
        {r, (4096 - spin) & 0xfff, c[0], c[1], c[2], false, true},
        {r, spin, c[0], c[1], c[2], false, true},
        {(r - 200.0f) * 4.0f, spin, c[0], c[0], c[0], true, true},
        {(r - 200.0f) * 12.0f, spin, c[0], c[0], c[0], true, true},
    };
    // With depth writes off, the overlapping additive shells do not hide one another; the former
    // mask returns after the flash.
    const int kept = SetDepthMask(0);
    for (const SHELL& shell : shells) DrawExplosionShell(shell);
    FlashView();
    SetDepthMask(kept);
}
