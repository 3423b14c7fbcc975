// The sprite list and the particle sprites.
#include "world/sprites.h"

#include <cmath>
#include <cstdlib>

#include "Engine/3dfx/render.h"
#include "Engine/3dfx/screen.h"
#include "Engine/3dfx/transform.h"
#include "Engine/polygon/polygons.h"
#include "frontend/gvars.h"
#include "platform/maths.h"
#include "vehicles/cameras.h"
#include "world/car_lights.h"
#include "world/effects_pools.h"
#include "world/light_sprites.h"
#include "world/lighting.h"

SPRITE_LINK* SpriteListHead;
uint8_t SpriteCameraMode;

// ---- Building the list ---------------------------------------------------------------------

// From the head, steps on while the new entry is nearer than the current one and the current
// one has a successor, then links the new entry after it.
void InsertSprite(SPRITE_LINK* entry, float depth) {
    entry->depth = depth;
    // The links live inside the sprite's own record and may still hold an earlier pass's
    // neighbours.
    entry->next = entry->previous = nullptr;
    if (!SpriteListHead) {
        SpriteListHead = entry;
        return;
    }
    SPRITE_LINK* at = SpriteListHead;
    while (at->next && depth < at->depth) at = at->next;
    entry->previous = at;
    entry->next = at->next;
    at->next = entry;
}

void SortSmokeSprites() {
    // ApplyMatrixTransposed takes no matrix argument, so the camera's matrix has to be current
    // before the loop.
    CurrentMatrix = &CameraMatrix;
    for (SMOKE_PARTICLE& p : SmokeParticles) {
        if (!(p.link.flags & PARTICLE_ALIVE)) continue;
        VECTOR v{p.position[0] - CameraPosition.x, p.position[1] - CameraPosition.y,
                 p.position[2] - CameraPosition.z, 0.0f};
        ApplyMatrixTransposed(&v);
        // The view position is stored even for a particle too near to be linked; DrawParticleQuad
        // and DrawSparkSprite read it instead of transforming again.
        p.view[0] = v.x;
        p.view[1] = v.y;
        p.view[2] = v.z;
        p.link.next = p.link.previous = nullptr;
        if (v.z >= NEAR_PLANE_Z) InsertSprite(&p.link, v.z);
    }
}

// Unlike the smoke particles, lamps and glows are not transformed here: their view positions must
// already be those of the view being built.
void SortLampFlares() {
    for (int32_t i = 0; i < LampSpriteCount; i++)
        if (LampSprites[i].view[2] >= NEAR_PLANE_Z) InsertSprite(&LampSprites[i].link, LampSprites[i].view[2]);
}

void SortCarLights() {
    for (int32_t i = 0; i < GlowCount; i++)
        if (GlowList[i].view[2] >= NEAR_PLANE_Z) InsertSprite(&GlowList[i].link, GlowList[i].view[2]);
}

// Neither this nor DrawSpriteList empties the list, so SpriteListHead must be null before a new
// view is built. Otherwise entries that are still linked would be linked a second time.
void BuildSpriteList() {
    SortSmokeSprites();
    SortLampFlares();
    SortCarLights();
}

// ---- Drawing the list ----------------------------------------------------------------------

using SPRITE_DRAWER = void (*)(SPRITE_LINK*);

// The order of the rows decides for an entry with several bits: one with both PARTICLE_SMOKE and
// PARTICLE_SPLASH goes to DrawSmokeSprite.
struct SPRITE_DISPATCH {
    uint32_t flag;
    SPRITE_DRAWER draw;
};

// The first row whose bit an entry has draws it.
static constexpr SPRITE_DISPATCH SpriteDrawers[] = {
    {PARTICLE_SMOKE, DrawSmokeSprite},
    {GLOW_CAR, DrawCarLightSprite},
    {GLOW_WORLD, DrawGlowSprite},
    {LAMP_REAR_INDICATOR, DrawRearIndicatorSprite},
    {LAMP_REVERSING, DrawReversingLightSprite},
    {LAMP_REAR, DrawRearLightSprite},
    {LAMP_FRONT_INDICATOR, DrawFrontIndicatorSprite},
    {PARTICLE_SPARK, DrawSparkSprite},
    {PARTICLE_SPLASH, DrawSplashSprite},
    {PARTICLE_PUFF, DrawPuffSprite},
};

void DrawSpriteList() {
    SetColorCombine(COMBINE_TEXTURE_TIMES_COLOUR);
    // The particle drawers rely on additive blending being set on entry; those that switch to
    // darkening set it back before they return.
    SetSpriteBlend(BLEND_ADDITIVE);
    // With depth writes off, overlapping translucent sprites do not cut holes in one another; the
    // earlier mask is put back after the loop.
    const int depthMask = SetDepthMask(0);
    for (SPRITE_LINK* entry = SpriteListHead; entry; entry = entry->next) {
        for (const SPRITE_DISPATCH& row : SpriteDrawers) {
            if (!(entry->flags & row.flag)) continue;
            row.draw(entry);
            break;
        }
    }
    SetDepthMask(depthMask);
    SpriteCameraMode = CameraMode;
}

// ---- Shared steps --------------------------------------------------------------------------

void SetSpriteBlend(int mode) { SetPolygonBlend(mode); }

bool SelectEffectTexture(const EFFECT_TEXTURE* texture) { return SelectPolygonTexture(texture->page); }

float SpriteReciprocal(float depth) { return ReciprocalTable[ReciprocalIndex(depth)]; }

// Has to come first for each vertex: it clears the whole vertex, colour and texture coordinates
// included, and supplies the oow that SetSpriteTexel multiplies by.
void ProjectSpriteVertex(GrVertex* out, float x, float y, float depth) {
    const TRANSFORMED_VERTEX point = ProjectViewPoint(x, y, depth);
    *out = GrVertex{};
    out->x = point.x;
    out->y = point.y;
    out->oow = point.oow;
    out->a = 255.0f;
}

static float ColourByte(float c) { return c < 0.0f ? 0.0f : c > 255.0f ? 255.0f : c; }

void SetSpriteColour(GrVertex* v, float r, float g, float b) {
    v->r = ColourByte(r);
    v->g = ColourByte(g);
    v->b = ColourByte(b);
}

void SetSpriteTexel(GrVertex* v, float u, float t) {
    // Glide interpolates s/w and t/w for perspective-correct texturing. At depth 512 a u of 128 is
    // stored as 0.25.
    v->tmuvtx[0].sow = u * v->oow;
    v->tmuvtx[0].tow = t * v->oow;
}

void DrawSpriteTriangle(const GrVertex* a, const GrVertex* b, const GrVertex* c) {
    RenderInterface.guDrawTriangleWithClip(a, b, c);
}

// ---- Particle quads ------------------------------------------------------------------------

// The picture stands on the particle and rises by its size; false when it is not drawn.
static bool DrawParticleQuad(const SMOKE_PARTICLE* p, float red, float green, float blue) {
    const float z = p->view[2];
    if (!(z > 300.0f && z < float(SpriteFarDistance)) || !SmokeTexture) return false;
    const float x = p->view[0], y = p->view[1];
    // The half width comes from an integer shift, so an odd size loses its half unit: size 5 gives
    // h = 2. Size 100 spans x - 50 to x + 50 and y - 100 to y. The corners run top left, top
    // right, bottom right, bottom left.
    const float s = float(p->size), h = float(p->size >> 1);
    float cx[4] = {x - h, x + h, x + h, x - h};
    const float cy[4] = {y - s, y - s, y, y};
    // The mirror pass flips the view from left to right, so the corners' x changes sign before
    // projection.
    if (MirrorPass)
        for (float& c : cx) c = -c;
    GrVertex v[4];
    for (int i = 0; i < 4; i++) ProjectSpriteVertex(&v[i], cx[i], cy[i], z);
    // A quad wider than 320 pixels on the screen is dropped, which keeps a particle close to the
    // camera from covering the view.
    if (std::fabs(v[1].x - v[0].x) > 320.0f) return false;
    SelectEffectTexture(SmokeTexture);
    const EFFECT_TEXTURE& t = *SmokeTexture;
    const float tu[4] = {t.u, t.w, t.w, t.u}, tv[4] = {t.v, t.v, t.h, t.h};
    for (int i = 0; i < 4; i++) {
        SetSpriteColour(&v[i], red, green, blue);
        SetSpriteTexel(&v[i], tu[i], tv[i]);
    }
    DrawSpriteTriangle(&v[0], &v[1], &v[2]);
    DrawSpriteTriangle(&v[2], &v[3], &v[0]);
    return true;
}

// In fog a smoke particle may vanish on its first drawing, the more likely the farther; the
// rest are dimmed with depth. Yes when it is still drawn; intensity is the factor's result.
static bool ThinInFog(SMOKE_PARTICLE* p, float* intensity) {
    const int32_t d = rand() & 255;
    const float r = SpriteReciprocal(p->view[2]);
    const float n = 4000.0f * r, f = 8000.0f * r;
    // As f is twice n, the divisor is 1 and share comes to 4000 / depth: 1 at 4000, 0.5 at 8000,
    // 0.25 at 16000. At 8000 t is 127, so 128 of the 256 values of d let the particle live. Nearer
    // than 4000 t is at least 255 and it always does.
    const float share = (f - n) / (1.0f + f - 2.0f * n);
    if (!(p->link.flags & PARTICLE_FOG_TESTED)) {
        const int32_t t = int32_t(share * 255.0f);
        if (d > t) {
            p->intensity = 0;
            return false;
        }
        // The flag spares a survivor from further draws of lots; tested on each drawing, the smoke
        // would soon thin out to nothing.
        p->link.flags |= PARTICLE_FOG_TESTED;
    }
    *intensity = float(p->intensity) * (n > 1.0f ? 1.0f : share);
    return true;
}

void DrawSmokeSprite(SPRITE_LINK* entry) {
    SMOKE_PARTICLE* p = SpriteRecord<SMOKE_PARTICLE>(entry);
    float i = float(p->intensity);
    if (FogOn && !ThinInFog(p, &i)) return;
    const uint32_t flags = p->link.flags;
    // The tests run in order, so the exhaust bit wins over the dark and tinted ones.
    if (flags & PARTICLE_EXHAUST) {
        DrawParticleQuad(p, i, i, i);
    } else if (flags & (PARTICLE_DARK_SMOKE | PARTICLE_DARK_COLUMN)) {
        SetSpriteBlend(BLEND_DARKEN_BY_COLOUR);
        DrawParticleQuad(p, i, i, i);
        SetSpriteBlend(BLEND_ADDITIVE);
    } else if (flags & PARTICLE_TINTED) {
        SetSpriteBlend(BLEND_DARKEN_BY_COLOUR);
        // Bright particles saturate: intensity 200 gives 120, 258 and 338, and SetSpriteColour
        // holds the last two at 255.
        DrawParticleQuad(p, 0.6f * i, 1.29f * i, 1.69f * i);
        SetSpriteBlend(BLEND_ADDITIVE);
    } else {
        DrawParticleQuad(p, i, i, i + 8.0f);
    }
}

void DrawSplashSprite(SPRITE_LINK* entry) {
    const SMOKE_PARTICLE* p = SpriteRecord<SMOKE_PARTICLE>(entry);
    const float i = float(p->intensity);
    // The extra blue saturates once the intensity passes 205. Splashes are not thinned or dimmed
    // by fog.
    DrawParticleQuad(p, i, i, i + 50.0f);
}

// By the puff's remaining life: from dying grey through red and yellow to black at the start.
static constexpr uint8_t PuffColours[12][3] = {
    {7, 7, 7},    {25, 2, 2},   {35, 0, 0},   {60, 0, 0},   {60, 25, 0},  {60, 35, 0},
    {60, 55, 0},  {60, 55, 25}, {60, 55, 35}, {60, 55, 55}, {70, 70, 70}, {0, 0, 0},
};

void DrawPuffSprite(SPRITE_LINK* entry) {
    const SMOKE_PARTICLE* p = SpriteRecord<SMOKE_PARTICLE>(entry);
    // A life of 11 or more reads the last row. Its black adds nothing under additive blending, so
    // the puff begins to show at life 10.
    const uint8_t* c = PuffColours[p->life < 12 ? p->life : 11];
    DrawParticleQuad(p, c[0], c[1], c[2]);
}

// ---- Spark streaks -------------------------------------------------------------------------

void DrawSparkSprite(SPRITE_LINK* entry) {
    const SMOKE_PARTICLE* p = SpriteRecord<SMOKE_PARTICLE>(entry);
    if (!SparkTexture) return;
    const float z = p->view[2];
    // The near limit is waived in the mirror pass; the far limit holds in both.
    if ((!MirrorPass && !(z > 300.0f)) || !(z < float(SpriteFarDistance))) return;
    CurrentMatrix = &CameraMatrix;
    // The streak's other end, motionC, is a world point and goes through the same transform as the
    // position in SortSmokeSprites.
    VECTOR old{p->motionC[0] - CameraPosition.x, p->motionC[1] - CameraPosition.y, p->motionC[2] - CameraPosition.z,
               0.0f};
    ApplyMatrixTransposed(&old);
    GrVertex a, b, c, d;
    ProjectSpriteVertex(&a, p->view[0], p->view[1], z);
    ProjectSpriteVertex(&b, p->view[0] + 5.0f, p->view[1], z);
    ProjectSpriteVertex(&c, old.x, old.y, old.z);
    ProjectSpriteVertex(&d, old.x + 10.0f, old.y, old.z);
    if (std::fabs(b.x - a.x) > 320.0f) return;
    const float i = float(p->intensity);
    // For a spark, size holds its kind and not a dimension; the widths are the fixed 5 and 10
    // units above.
    const int32_t kind = p->size;
    float red = i + 30.0f, green = i, blue = i;
    if (kind == 1) red = i;
    if (kind == 2) {
        const float half = float(p->intensity / 2);
        // Neighbouring pool entries get different tints: at intensity 200 an odd index gives 100,
        // 200, 255 and an even one 200, 100, 255.
        const bool odd = p->link.index & 1;
        red = odd ? half : i;
        green = odd ? i : half;
        blue = 255.0f;
        SetSpriteBlend(BLEND_DARKEN_BY_COLOUR);
    }
    SelectEffectTexture(SparkTexture);
    const EFFECT_TEXTURE& t = *SparkTexture;
    // The texture's u runs along the streak, from t.u at the motionC end to t.w at the particle.
    SetSpriteTexel(&d, t.u, t.v);
    SetSpriteTexel(&a, t.w, t.v);
    SetSpriteTexel(&b, t.w, t.h);
    SetSpriteTexel(&c, t.u, t.h);
    for (GrVertex* v : {&a, &b, &c, &d}) SetSpriteColour(v, red, green, blue);
    DrawSpriteTriangle(&a, &b, &c);
    DrawSpriteTriangle(&a, &c, &d);
    if (kind == 2) SetSpriteBlend(BLEND_ADDITIVE);
}
