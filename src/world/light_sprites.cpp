// The light drawers of the sprite list and the light trails.
#include "world/light_sprites.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Engine/3dfx/render.h"
#include "Engine/3dfx/screen.h"
#include "Engine/polygon/polygons.h"
#include "frontend/gvars.h"
#include "platform/gameloop.h"
#include "platform/maths.h"
#include "vehicles/cameras.h"
#include "world/car_lights.h"
#include "vehicles/flyby.h"
#include "world/effects.h"
#include "world/lighting.h"
#include "world/sprites.h"

// The index is the light type, so the order of the rows matters: DrawCarLightSprite picks the cop
// flare texture for types 9 to 12. Flags 0x5 are LIGHT_CUBED_COSINE with LIGHT_SIDE_FALLOFF, and
// 0xf is all four. DrawGlowSprite reads just the colour of a row and takes its size from the glow.
const LIGHT_TYPE LightTypes[LIGHT_TYPE_COUNT] = {
    {192, 192, 192, 0, 0, 0, 0},     {255, 0, 0, 100, 150, 0.9f, 0x5},  {0, 255, 0, 100, 150, 0.9f, 0x5},
    {230, 180, 10, 100, 150, 0.9f, 0x5}, {255, 255, 255, 60, 110, 0.5f, 0xf}, {200, 0, 0, 40, 90, 0.5f, 0xf},
    {200, 0, 0, 0, 0, 0, 0},         {128, 128, 80, 0, 0, 0, 0},        {0, 128, 0, 0, 0, 0, 0},
    {255, 0, 0, 80, 80, 0, 0},       {0, 0, 255, 80, 80, 0, 0},         {255, 0, 0, 128, 128, 0, 0},
    {0, 0, 255, 128, 128, 0, 0},     {255, 0, 0, 40, 90, 0.5f, 0xf},
};

// The rear-lamp and car-light drawers share these slots. A slot may be followed once per frame at
// most: a second DrawTrail would find lastFrame equal to the present frame and start the trail
// again.
TRAIL_SLOT CarTrails[66][CAR_TRAIL_SLOTS];
TRAIL_SLOT LampTrails[LAMP_TRAIL_COUNT];
uint32_t LampTrailKeys[LAMP_TRAIL_COUNT];
int32_t LampTrailKeyCount;
// A lamp slot that has been given a key holds it until another key takes the slot.
static bool LampTrailHeld[LAMP_TRAIL_COUNT];
// A slot not followed since the level started restarts, whatever frame number it holds: the
// frame count starts again with every game.
static bool CarTrailFollowed[66][CAR_TRAIL_SLOTS];
static bool LampTrailFollowed[LAMP_TRAIL_COUNT];

// Brings an angle into -2048..2047, half a turn either way: 3000 becomes -1096.
static int32_t WrapAngle(int32_t a) { return ((a + 2048) & ANGLE_MASK) - 2048; }

// ---- Lamp-trail slots ----------------------------------------------------------------------

int32_t AddLampFlare(uint32_t key) {
    for (int32_t i = 0; i < LAMP_TRAIL_COUNT; i++) {
        // A cleared slot has key 0, so without the held test it would match a lamp whose key is 0.
        if (!LampTrailHeld[i] || LampTrails[i].key != key) continue;
        // The mark keeps UpdateLampFlares from handing the slot to a waiting key; a lamp has to
        // ask again each frame to be sure of it.
        LampTrails[i].inUse = 1;
        return i;
    }
    // With the waiting list full the key is dropped, and the lamp has to ask again in a later
    // frame.
    if (LampTrailKeyCount < LAMP_TRAIL_COUNT) LampTrailKeys[LampTrailKeyCount++] = key;
    return -1;
}

void UpdateLampFlares() {
    // Keys are taken from the end of the list, so the last to ask is served first. A slot that no
    // lamp asked for keeps its old key while nothing waits.
    for (int32_t i = 0; i < LAMP_TRAIL_COUNT && LampTrailKeyCount > 0; i++) {
        if (LampTrails[i].inUse) continue;
        LampTrails[i].key = LampTrailKeys[--LampTrailKeyCount];
        // The ring may still hold another lamp's points. Once RenderedFrames has moved on,
        // DrawTrail finds this number too old and restarts the ring, so no streak runs from the
        // old lamp to the new one.
        LampTrails[i].lastFrame = uint16_t(RenderedFrames - 1);
        LampTrailHeld[i] = true;
    }
    LampTrailKeyCount = 0;
    for (TRAIL_SLOT& slot : LampTrails) slot.inUse = 0;
}

void ClearLampFlareLists() {
    LampSpriteCount = 0;
    LampTrailKeyCount = 0;
    for (TRAIL_SLOT& slot : LampTrails) slot.inUse = 0;
}

void ClearLightTrails() {
    for (int car = 0; car < 66; car++)
        for (int i = 0; i < CAR_TRAIL_SLOTS; i++) {
            CarTrails[car][i] = TRAIL_SLOT{};
            // The zeroed lastFrame alone does not mark a fresh slot: in frame 1 it equals the
            // previous frame's number, 0, and DrawTrail could streak from the point (0, 0).
            CarTrailFollowed[car][i] = false;
        }
    for (int i = 0; i < LAMP_TRAIL_COUNT; i++) {
        LampTrails[i] = TRAIL_SLOT{};
        LampTrailHeld[i] = false;
        LampTrailFollowed[i] = false;
    }
    LampTrailKeyCount = 0;
}

// ---- Common steps --------------------------------------------------------------------------

void GetLampViewAngles(const float view[3], int16_t pitch, int16_t heading, int32_t* v, int32_t* h, int32_t* signedV,
                       int32_t* signedH) {
    const int32_t x = int32_t(view[0]), y = int32_t(view[1]), z = int32_t(view[2]);
    // The direction of the view position is combined with the camera's own angles, so a lamp near
    // the screen's edge is judged from where it is seen. 0 is head on, 1024 is side on.
    const int32_t sv = WrapAngle(CameraAngles.x - ArcTan2(y, z) - pitch);
    const int32_t sh = WrapAngle(ArcTan2(x, z) - CameraAngles.y - heading);
    *v = std::abs(sv);
    *h = std::abs(sh);
    if (signedV) *signedV = sv;
    if (signedH) *signedH = sh;
}

struct LIGHT_QUAD {
    GrVertex v[4];
    float r;  // the centre's reciprocal
};

// Corners (dx, dy) around the view position, mirrored in the mirror pass; false when the
// quad is too near, too far or has no texture.
static bool BuildLightQuad(LIGHT_QUAD* q, const float view[3], const float (&corner)[4][2],
                           const EFFECT_TEXTURE* texture) {
    const float z = view[2];
    // The negated range also turns away a depth that is not a number.
    if (!texture || !(z >= NEAR_PLANE_Z && z < float(SpriteFarDistance))) return false;
    q->r = SpriteReciprocal(z);
    // One depth serves all four corners, which keeps the quad facing the camera. The mirror pass
    // negates x after the corner is added: centre 100 with corner -20 lands at -80.
    for (int i = 0; i < 4; i++) {
        float x = view[0] + corner[i][0];
        if (MirrorPass) x = -x;
        ProjectSpriteVertex(&q->v[i], x, view[1] + corner[i][1], z);
    }
    return true;
}

static void DrawLightQuad(LIGHT_QUAD* q, const EFFECT_TEXTURE* texture, const float* rgb, int32_t bias,
                          float texelInset = 0.0f) {
    // w and h are used as the texel coordinates of the far edges, not as sizes, so the inset moves
    // only the near edges.
    const float u = texture->u + texelInset, v = texture->v + texelInset;
    const float tu[4] = {u, texture->w, texture->w, u}, tv[4] = {v, v, texture->h, texture->h};
    SelectEffectTexture(texture);
    for (int i = 0; i < 4; i++) {
        SetSpriteColour(&q->v[i], rgb[0], rgb[1], rgb[2]);
        SetSpriteTexel(&q->v[i], tu[i], tv[i]);
    }
    RenderInterface.grDepthBiasLevel(FxI32(bias));
    DrawSpriteTriangle(&q->v[0], &q->v[1], &q->v[2]);
    DrawSpriteTriangle(&q->v[2], &q->v[3], &q->v[0]);
    // The bias stays set in the renderer until changed, so it goes back to 0 for whatever is drawn
    // next.
    RenderInterface.grDepthBiasLevel(0);
}

static constexpr float LampCorners[4][2] = {{-20, -20}, {20, -20}, {20, 20}, {-20, 20}};

// A 40 x 40 lamp quad of one colour; the quad is left in q.
static bool DrawLampQuad(LIGHT_QUAD* q, const LAMP_SPRITE* lamp, float r, float g, float b) {
    if (!BuildLightQuad(q, lamp->view, LampCorners, LightTexture)) return false;
    const float rgb[3] = {r, g, b};
    DrawLightQuad(q, LightTexture, rgb, -90);
    return true;
}

// ---- Trails --------------------------------------------------------------------------------

// The screen point of a projected vertex.
static TRAIL_POINT ScreenPoint(const GrVertex& v) { return {int32_t(v.x), int32_t(v.y)}; }

// Follows the light with its slot and draws the streak from where it was two frames ago:
// half-width e, colour rgb at the light and a quarter of it at the old end.
static void DrawTrail(TRAIL_SLOT* slot, bool* followed, const LIGHT_QUAD& q, int32_t e, const float* rgb) {
    // Corners 0 and 2 lie on a diagonal, so their midpoint is the light's centre on the screen,
    // mirrored or turned.
    const TRAIL_POINT a = ScreenPoint(q.v[0]), b = ScreenPoint(q.v[2]);
    const TRAIL_POINT c = {(a.x + b.x) / 2, (a.y + b.y) / 2};
    const uint16_t now = uint16_t(RenderedFrames), previous = uint16_t(RenderedFrames - 1);
    // A new view (a gap in the frames, another camera, a cut fly-by) starts the trail again.
    if (!*followed || slot->lastFrame != previous || CameraMode != SpriteCameraMode || FlyByCut) {
        // Filling all four entries gives the next frames a valid point to look back to before the
        // ring holds real ones that old. Nothing is drawn in this frame.
        for (TRAIL_POINT& p : slot->ring) p = c;
        slot->lastFrame = now;
        *followed = true;
        return;
    }
    // Frame 10 reads entry 0, written in frame 8, and writes entry 2.
    const TRAIL_POINT o = slot->ring[(RenderedFrames - 2) & 3];
    slot->ring[RenderedFrames & 3] = c;
    slot->lastFrame = now;
    const int32_t moved = std::abs(o.x - c.x) + std::abs(o.y - c.y);
    // The ring is already updated here, so a skipped streak does not break the trail. A move of 4
    // pixels or less shows no streak, and one of 200 or more counts as a jump.
    if (!(moved > 4 && moved < 200) || e < 1 || !LightTexture) return;
    const int32_t phi = ArcTan2(o.y - c.y, o.x - c.x) & ANGLE_MASK;
    const float S = float(e) * GetSine(phi), C = float(e) * GetCosine(phi);
    // (S, -C) is the offset across the streak, whose axis runs from the light to the old point.
    // With phi 0 and e 8 the corners are c + (0, -8), o + (4, -8), o + (8, 4) and c + (0, 8), so
    // the old end reaches a little past o.
    const float corner[4][2] = {
        {float(c.x) + S, float(c.y) - C},
        {float(o.x + int32_t(C / 2 + S)), float(o.y - int32_t(C - S / 2))},
        {float(o.x + int32_t(C - S / 2)), float(o.y + int32_t(C / 2 + S))},
        {float(c.x) - S, float(c.y) + C},
    };
    const EFFECT_TEXTURE& t = *LightTexture;
    // The streak uses the lower half of the texture: its middle row lies at the light and its
    // bottom row at the old end.
    const float m = t.v + (t.h - t.v) / 2;
    const float tu[4] = {t.w, t.w, t.u, t.u}, tv[4] = {m, t.h, t.h, m};
    const float share[4] = {1.0f, 0.25f, 0.25f, 1.0f};
    GrVertex v[4];
    for (int i = 0; i < 4; i++) {
        v[i] = GrVertex{};
        v[i].x = corner[i][0];
        v[i].y = corner[i][1];
        v[i].oow = q.r;
        v[i].a = 255.0f;
        SetSpriteColour(&v[i], rgb[0] * share[i], rgb[1] * share[i], rgb[2] * share[i]);
        SetSpriteTexel(&v[i], tu[i], tv[i]);
    }
    SelectEffectTexture(LightTexture);
    // The bias follows the reciprocal depth, so a nearer light is pulled forward more.
    RenderInterface.grDepthBiasLevel(FxI32(-1000.0f * q.r));
    DrawSpriteTriangle(&v[0], &v[1], &v[2]);
    DrawSpriteTriangle(&v[2], &v[3], &v[0]);
    RenderInterface.grDepthBiasLevel(0);
}

// ---- Lamp sprites --------------------------------------------------------------------------

void DrawReversingLightSprite(SPRITE_LINK* entry) {
    LIGHT_QUAD q;
    DrawLampQuad(&q, SpriteRecord<LAMP_SPRITE>(entry), 100, 100, 100);
}

void DrawRearLightSprite(SPRITE_LINK* entry) {
    const LAMP_SPRITE* lamp = SpriteRecord<LAMP_SPRITE>(entry);
    int32_t v, h;
    GetLampViewAngles(lamp->view, lamp->pitch, lamp->heading, &v, &h);
    // Within these limits both cosines are positive, so b stays above 0.
    if (v > 1023 || h > 1023) return;
    const float b = GetCosine(v) * GetCosine(h);
    LIGHT_QUAD q;
    // A rejected quad leaves q unfilled, so the glint and the trail, which would read it, stop
    // here too.
    if (!DrawLampQuad(&q, lamp, 255 * b, 10 * b, 10 * b)) return;
    if (Raining && Night) AddRoadGlint(lamp->world, 5, int32_t(b * 255));
    // A slot holds the points of one view, so the mirror pass must not write its own into it.
    if (!Night || MirrorPass || lamp->car < 0 || lamp->car >= 66) return;
    if (lamp->light < 0 || lamp->light >= CAR_TRAIL_SLOTS) return;
    // Half the drawn width in pixels: corners at x 300 and 312 give 6.
    const int32_t e = std::abs(int32_t(q.v[0].x - q.v[2].x) >> 1);
    const float rgb[3] = {160 * b, 6 * b, 6 * b};
    DrawTrail(&CarTrails[lamp->car][lamp->light], &CarTrailFollowed[lamp->car][lamp->light], q, e, rgb);
}

void DrawFrontIndicatorSprite(SPRITE_LINK* entry) {
    const LAMP_SPRITE* lamp = SpriteRecord<LAMP_SPRITE>(entry);
    // Only the camera's angles are compared with the lamp's axis; unlike GetLampViewAngles, this
    // ignores where the lamp lies in the view.
    const int32_t v = std::abs(WrapAngle(CameraAngles.x - lamp->pitch));
    const int32_t h = std::abs(WrapAngle(-(CameraAngles.y + lamp->heading)));
    if (v > 799 || h > 799) return;
    const float b = float(1024 - v - h) / 1024.0f;
    LIGHT_QUAD q;
    DrawLampQuad(&q, lamp, b * float(lamp->intensity), 0, 0);
}

void DrawRearIndicatorSprite(SPRITE_LINK* entry) {
    const LAMP_SPRITE* lamp = SpriteRecord<LAMP_SPRITE>(entry);
    LIGHT_QUAD q;
    DrawLampQuad(&q, lamp, float(lamp->intensity), 0, 0);
}

// ---- Glows ---------------------------------------------------------------------------------

void DrawGlowSprite(SPRITE_LINK* entry) {
    const GLOW* glow = SpriteRecord<GLOW>(entry);
    // The type is not masked here: one with GLOW_DIRECTIONAL set is past the table's end and is
    // not drawn.
    if (glow->type >= LIGHT_TYPE_COUNT) return;
    const LIGHT_TYPE& row = LightTypes[glow->type];
    // For these glows heading holds a size, not an angle: 25 gives a half-size of 100 view units.
    const float s = 4.0f * float(glow->heading);
    const float corner[4][2] = {{-s, -s}, {s, -s}, {s, s}, {-s, s}};
    LIGHT_QUAD q;
    if (!BuildLightQuad(&q, glow->view, corner, GlowTexture)) return;
    // A glow wider than 320 pixels on the screen is left out.
    if (std::fabs(q.v[1].x - q.v[0].x) > 320.0f) return;
    // The division is done in integers before the conversion: 255 at intensity 128 gives 127.
    const float rgb[3] = {float(row.r * glow->intensity / 256), float(row.g * glow->intensity / 256),
                          float(row.b * glow->intensity / 256)};
    DrawLightQuad(&q, GlowTexture, rgb, -250, 0.5f);
}

// soft is a second brightness, used in place of g for the blue channel of LIGHT_SOFT_BLUE types.
struct GLOW_LOOK {
    float size, g, soft;
    int32_t turn;
};

// Size, brightness and turn of a directional glow seen from its viewing angles; false when it
// faces away.
static bool LookOfDirectionalGlow(const GLOW* glow, const LIGHT_TYPE& row, GLOW_LOOK* look) {
    int32_t v, h, sv, sh;
    GetLampViewAngles(glow->view, glow->pitch, glow->heading, &v, &h, &sv, &sh);
    // Sideways the glow stays visible 150 units past side on; LIGHT_SIDE_FALLOFF uses that margin
    // to fade it out.
    if (v >= 1024 || h >= 1174) return false;
    const float z = glow->view[2];
    if (z > 10240.0f) {
        const bool near = (row.flags & LIGHT_NEAR_FADE) && !CameraZoomEnabled;
        // d - 1/c is 10240 in both cases, so the fade starts at the full floor and reaches 0 at d.
        // With the near fade, floor 0.5 and z 12620 give 2380 / 4760 * 0.5 = 0.25.
        const float d = near ? 15000.0f : 45000.0f, c = near ? 1.0f / 4760.0f : 1.0f / 34760.0f;
        look->g = (d - z) * row.floor * c;
        look->soft = 0.8f * look->g;
        look->size = row.baseSize;
    } else if (row.flags & LIGHT_CUBED_COSINE) {
        // The distance term reaches a quarter turn at z 10240, where k becomes 0. Size and
        // brightness then equal those at the start of the far branch, so the light does not jump
        // there.
        const float base = GetCosine(v) * GetCosine(h) * GetCosine(int32_t(z * 0.1f));
        const float k = base * base * base;
        look->size = row.baseSize + (row.peakSize - row.baseSize) * k;
        look->g = row.floor + (1.0f - row.floor) * k;
        look->soft = 0.8f * row.floor + (1.0f - 0.8f * row.floor) * k;
        if ((row.flags & LIGHT_SIDE_FALLOFF) && h > 1024) {
            // f is 1 at h 1024 and 0 at 1174; halfway, at 1099, the cube leaves an eighth.
            const float f = float(1174 - h) / 150.0f, f3 = f * f * f;
            look->size *= f3;
            look->g *= f3;
            look->soft *= f3;
        }
    } else {
        // Here the light grows as the view moves off the axis: v + h of 512 is halfway from the
        // base values to the peak.
        const float t = float(std::min(v + h, 1024)) / 1024.0f;
        look->size = row.baseSize + (row.peakSize - row.baseSize) * t;
        look->g = look->soft = row.floor + (1.0f - row.floor) * t;
    }
    // The turn depends on angles and distance, so the quad spins as the view moves: 16 units of
    // depth turn it by 2.
    look->turn = (2 * (sv + sh + (int32_t(z) >> 4))) & ANGLE_MASK;
    return true;
}

void DrawCarLightSprite(SPRITE_LINK* entry) {
    const GLOW* glow = SpriteRecord<GLOW>(entry);
    const int32_t type = glow->type & 127;
    if (type >= LIGHT_TYPE_COUNT) return;
    const LIGHT_TYPE& row = LightTypes[type];
    // A glow without GLOW_DIRECTIONAL keeps these values: peak size, full brightness, no turn.
    GLOW_LOOK look{row.peakSize, 1.0f, 1.0f, 0};
    if ((glow->type & GLOW_DIRECTIONAL) && !LookOfDirectionalGlow(glow, row, &look)) return;
    const bool flare = type >= 9 && type <= 12 && CopFlareTexture;
    const EFFECT_TEXTURE* texture = flare ? CopFlareTexture : CarLytTexture;
    const float s = look.size, cs = GetCosine(look.turn), sn = GetSine(look.turn);
    // A square turned about its centre: each corner is the one before it turned a quarter. With
    // turn 0, p is -s and qv is s.
    const float p = -s * cs - s * sn, qv = -s * sn + s * cs;
    const float corner[4][2] = {{p, qv}, {qv, -p}, {-p, -qv}, {-qv, p}};
    LIGHT_QUAD q;
    if (!BuildLightQuad(&q, glow->view, corner, texture)) return;
    const float rgb[3] = {look.g * float(row.r), look.g * float(row.g),
                          ((row.flags & LIGHT_SOFT_BLUE) ? look.soft : look.g) * float(row.b)};
    DrawLightQuad(&q, texture, rgb, flare ? -2500 : -200);
    if (Raining && Night) AddRoadGlint(glow->world, type == 5 ? 9 : type, int32_t(look.g * 255));
    // A trail of -1, which is also what AddLampFlare returns for a waiting key, has no slot.
    if (!Night || MirrorPass || !(glow->link.flags & TRAIL_CLASSES) || glow->trail < 0) return;
    TRAIL_SLOT* slot = nullptr;
    bool* followed = nullptr;
    if ((glow->link.flags & TRAIL_CAR) && glow->car >= 0 && glow->car < 66 && glow->trail < CAR_TRAIL_SLOTS) {
        slot = &CarTrails[glow->car][glow->trail];
        followed = &CarTrailFollowed[glow->car][glow->trail];
    } else if ((glow->link.flags & TRAIL_LAMP) && glow->trail < LAMP_TRAIL_COUNT) {
        slot = &LampTrails[glow->trail];
        followed = &LampTrailFollowed[glow->trail];
    }
    // TRAIL_CLASSES also covers 0x400000, which selects no slot.
    if (!slot) return;
    // The quad may be turned, so its corners do not give the width; the half-size is projected
    // instead. 50 pixels give 17.
    const int32_t e = int32_t(0.35f * s * FocalLength * q.r);
    DrawTrail(slot, followed, q, e, rgb);
}
