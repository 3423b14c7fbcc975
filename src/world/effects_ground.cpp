// Headlight pools and shadow blobs: a textured quad of four corners each lifted to the ground
// under it, drawn through the engine's flat textured quad routines.
#include "world/effects_ground.h"

#include <cstring>

#include "Engine/3dfx/lights.h"
#include "Engine/3dfx/render.h"
#include "Engine/3dfx/screen.h"
#include "Engine/3dfx/texture_cache.h"
#include "Engine/3dfx/transform.h"
#include "Engine/polygon/polygons.h"
#include "frontend/gvars.h"
#include "platform/maths.h"
#include "vehicles/car_models.h"
#include "vehicles/cars.h"
#include "vehicles/ground.h"
#include "world/effects.h"
#include "world/effects_pools.h"
#include "world/lighting.h"
#include "world/textures.h"

// Collects the cars and pedestrians that need a quad on the ground, then draws each queue and
// empties it. The two setup routines fill one polygon record per kind at level start and mark it
// ready; without its texture a kind is not drawn. For a quad, the caller works out four corners on
// the ground and DrawGroundQuad transforms them into vertices 0 to 3, colours the shared record
// and hands it to the engine. Fog, palette and depth writes are set around a whole queue, not
// around one quad.
int32_t HeadlightPoolCars[HEADLIGHT_POOL_LIMIT];
int32_t HeadlightPoolCount;
float PedShadowList[PED_SHADOW_LIMIT][3];
int32_t PedShadowCount;
float GlowSpriteColour[3] = {255.0f, 255.0f, 255.0f};

// Used both as the record's type byte and as the index into the engine's routine table, so the two
// agree.
constexpr int QUAD_TYPE = 5;  // flat textured quad
constexpr POLYGON_LAYOUT QUAD_LAYOUT = LayoutOfType(QUAD_TYPE);

// A polygon record of the engine's layout for the flat textured quad on vertices 0..3.
struct GROUND_QUAD {
    // Byte 0 holds the type, byte 2 the texture page and bytes 8 to 23 the four vertex numbers;
    // texels and colour go where the layout puts them. The alignment suits the ints and floats
    // stored inside.
    alignas(4) uint8_t bytes[QUAD_LAYOUT.size];
    // False until a setup routine has found its texture; the draw routines test it before they use
    // the bytes.
    bool ready;
};

static GROUND_QUAD PoolPolygon, BlobPolygon;

static void WriteFloats(GROUND_QUAD* p, int offset, const float* values, int count) {
    // Copied as bytes because the record is a byte array, not an array of floats.
    std::memcpy(p->bytes + offset, values, sizeof(float) * size_t(count));
}

static void BuildGroundPolygon(GROUND_QUAD* p, int page, const float (&texels)[8]) {
    std::memset(p->bytes, 0, sizeof p->bytes);
    p->bytes[0] = QUAD_TYPE;
    p->bytes[2] = uint8_t(page);
    const int32_t vertices[4] = {0, 1, 2, 3};
    std::memcpy(p->bytes + 8, vertices, sizeof vertices);
    WriteFloats(p, QUAD_LAYOUT.texels, texels, 8);
    p->ready = true;
}

static void SetGroundColour(GROUND_QUAD* p, float r, float g, float b) {
    const float rgb[3] = {r, g, b};
    WriteFloats(p, QUAD_LAYOUT.colour, rgb, 3);
}

void SetupHeadlightPoolTexture() {
    // Cleared first, so that a level without the texture does not go on using the previous level's
    // page and texels.
    PoolPolygon.ready = false;
    const TEXTURE_DETAIL* t = FindTexture("CARPOOL6");
    if (!t) return;
    const float u = t->u, v = t->v, w = t->width, h = t->height;
    // Texel corners run bottom left, bottom right, top right, top left, the same order as the
    // ground corners. The texture's bottom edge therefore lies at the end of the pool nearer the
    // car.
    BuildGroundPolygon(&PoolPolygon, t->page, {u + 1, v + h, u + w, v + h, u + w, v + 1, u + 1, v + 1});
}

void SetupCarLightTexture() {
    BlobPolygon.ready = false;
    GlowSpriteColour[0] = GlowSpriteColour[1] = GlowSpriteColour[2] = 255.0f;
    if (!CarLightTexture) return;
    const EFFECT_TEXTURE& t = *CarLightTexture;
    // The record's u and v are already one texel in, and w and h are edges, so this goes one texel
    // further: a stored u of 65 and w of 96 give 66 to 96.
    BuildGroundPolygon(&BlobPolygon, t.page, {t.u + 1, t.h, t.w, t.h, t.w, t.v + 1, t.u + 1, t.v + 1});
}

void QueueHeadlightPool(int32_t car) {
    // The car number is not checked here; DrawHeadlightPool skips one that is out of range.
    if (HeadlightPoolCount < HEADLIGHT_POOL_LIMIT) HeadlightPoolCars[HeadlightPoolCount++] = car;
}

void QueuePedestrianShadow(const float position[3]) {
    if (PedShadowCount >= PED_SHADOW_LIMIT) return;
    // The coordinates are copied, so the caller's array need not outlive the call.
    float* at = PedShadowList[PedShadowCount++];
    at[0] = position[0];
    at[1] = position[1];
    at[2] = position[2];
}

// ---- One ground quad -----------------------------------------------------------------------

// The camera's view matrix, mirrored in the mirror pass.
static const MATRIX* GroundViewMatrix(MATRIX* mirrored) {
    if (!MirrorPass) return &CameraMatrix;
    *mirrored = CameraMatrix;
    // Only the caller's copy is changed, so CameraMatrix stays as it is for the other passes.
    for (auto& row : mirrored->m) row[0] = -row[0];
    return mirrored;
}

// Corners in the drawing frame; the quad is dropped beyond 45000, drawn by the routine that
// clips at the near plane when it reaches in front of it. The fade of the far edge, when
// asked for, scales the polygon's colour.
static void DrawGroundQuad(GROUND_QUAD* polygon, const float (&corner)[4][3], int32_t blend, const float* colour,
                           bool fade) {
    MATRIX mirrored;
    CurrentMatrix = GroundViewMatrix(&mirrored);
    float depth[4];
    bool drop = false, near = false;
    for (int i = 0; i < 4; i++) {
        VECTOR v{corner[i][0] - CameraPosition.x, corner[i][1] - CameraPosition.y, corner[i][2] - CameraPosition.z, 0};
        ApplyMatrixTransposed(&v);
        depth[i] = v.z;
        // One corner beyond the limit is enough to drop the whole quad.
        drop = drop || v.z > 45000.0f;
        near = near || v.z < NEAR_PLANE_Z;
        TRANSFORMED_VERTEX& t = TransformedVertices[i];
        t.x = v.x;
        t.y = v.y;
        t.z = v.z;
        // Marks the entry as belonging to the current stamp, which the increment at the end
        // retires.
        t.stamp = TransformStamp;
    }
    if (!drop) {
        float f = 1.0f;
        if (fade) {
            // Corners 2 and 3 are the far edge. The colour is full up to a mean depth of 10240 and
            // zero from 15000; at 12620 m is 2380 and f is 0.5.
            const float m = (depth[2] + depth[3]) / 2 - 10240.0f;
            f = m < 0 ? 1.0f : m > 4760.0f ? 0.0f : 1.0f - m / 4760.0f;
        }
        SetGroundColour(polygon, colour[0] * f, colour[1] * f, colour[2] * f);
        // The clipping routine gets the vertices still in view space, since a point in front of
        // the near plane cannot be projected sensibly.
        if (!near)
            for (int i = 0; i < 4; i++) ProjectPoint(&TransformedVertices[i]);
        CurrentPolygon = polygon->bytes;
        NeedsScreenClip = 1;
        RoutinesForClipMode(near ? 1 : 0)[QUAD_TYPE](blend);
    }
    // Raised even for a dropped quad, because entries 0 to 3 have been overwritten and must not
    // pass for another polygon's transformed vertices.
    TransformStamp++;
}

// ---- Headlight pools -----------------------------------------------------------------------

void DrawHeadlightPool(int32_t car) {
    if (car < 0 || car >= CAR_COUNT || !PoolPolygon.ready) return;
    static constexpr float Corners[4][3] = {{-350, 0, -500}, {350, 0, -500}, {350, 0, -1500}, {-350, 0, -1500}};
    float corner[4][3];
    CurrentMatrix = &CarMatrix[car].matrix;
    for (int i = 0; i < 4; i++) {
        VECTOR v{Corners[i][0], Corners[i][1], Corners[i][2], 0.0f};
        ApplyMatrix(&v);
        // Only x and z of the car's position are added; the height of each corner comes from the
        // ground below.
        v.x += float(Cars[car].position[0]);
        v.z += float(Cars[car].position[2]);
        corner[i][0] = v.x;
        // y grows downward, so subtracting 20 lifts the corner above the ground: a ground height
        // of 100 gives -120.
        corner[i][1] = float(-GetGroundHeight(&v) - 20);
        corner[i][2] = v.z;
    }
    // The pool brightens with the night level: 0 gives 0, 128 gives 60 and 255 gives 119. With
    // additive blending, 0 leaves the road unchanged.
    const float level = float((NightLightLevel * 120) >> 8);
    const float colour[3] = {level, level, level};
    DrawGroundQuad(&PoolPolygon, corner, BLEND_ADDITIVE, colour, true);
}

// Fog off, depth writes off for the quads; everything back afterwards.
static int BeginGroundQuads() {
    if (FogOn) RenderInterface.grFogMode(GR_FOG_DISABLE);
    SelectPalette(0);
    // The result goes to EndGroundQuads, which puts that depth mask back.
    return SetDepthMask(0);
}

static void EndGroundQuads(int depthMask) {
    RenderInterface.grDepthBufferMode(GR_DEPTHBUFFER_WBUFFER);
    SetDepthMask(depthMask);
    if (FogOn) RenderInterface.grFogMode(GR_FOG_WITH_TABLE);
}

void DrawHeadlightPools() {
    if (!PoolPolygon.ready || !RenderInterfaceReady) {
        // The queue is emptied even when nothing can be drawn; otherwise it would fill up and
        // later show pools for stale cars.
        HeadlightPoolCount = 0;
        return;
    }
    const int depthMask = BeginGroundQuads();
    for (int32_t i = HeadlightPoolCount - 1; i >= 0; i--) DrawHeadlightPool(HeadlightPoolCars[i]);
    RenderInterface.grDepthBiasLevel(0);
    HeadlightPoolCount = 0;
    EndGroundQuads(depthMask);
}

// ---- Shadow blobs --------------------------------------------------------------------------

void DrawShadowBlob(const float position[3], int32_t half) {
    if (!BlobPolygon.ready) return;
    const float x = position[0], z = position[2], s = float(half);
    // A square with sides of twice half, its corners in the order of the texels.
    const float xz[4][2] = {{x - s, z + s}, {x + s, z + s}, {x + s, z - s}, {x - s, z - s}};
    float corner[4][3];
    for (int i = 0; i < 4; i++) {
        VECTOR v{xz[i][0], 0.0f, xz[i][1], 0.0f};
        corner[i][0] = v.x;
        corner[i][1] = float(-GetGroundHeight(&v) - 2);
        corner[i][2] = v.z;
    }
    DrawGroundQuad(&BlobPolygon, corner, BLEND_DARKEN_BY_COLOUR, GlowSpriteColour, false);
}

void DrawPedestrianShadows() {
    if (!BlobPolygon.ready || !RenderInterfaceReady) {
        PedShadowCount = 0;
        return;
    }
    // The reverse of the headlight pools: the colour is 254 at night level 0, 126 at 128 and 0 at
    // 255, so the shadows fade out as the night level rises.
    const float level = float((65025 - 255 * NightLightLevel) >> 8);
    GlowSpriteColour[0] = GlowSpriteColour[1] = GlowSpriteColour[2] = level;
    const int depthMask = BeginGroundQuads();
    for (int32_t i = PedShadowCount - 1; i >= 0; i--) DrawShadowBlob(PedShadowList[i], 100);
    PedShadowCount = 0;
    EndGroundQuads(depthMask);
}
