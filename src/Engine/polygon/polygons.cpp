// The clip-mode-0 routines are one straight path per type and back-end, generated from one
// template so that every per-type decision is made at compile time.
#include "Engine/polygon/polygons.h"

#include <cmath>
#include <iterator>

#include "Engine/3dfx/lights.h"
#include "Engine/3dfx/render.h"
#include "Engine/3dfx/screen.h"
#include "Engine/3dfx/texture_cache.h"
#include "Engine/polygon/clip.h"
#include "Engine/polygon/shine.h"

// Draws polygons that need no cut in camera space, and holds the polygon stream, vertex records,
// intensities and routine tables that the clipped routines use too. InstallPolygonRoutines fills
// the tables and invalidates the vertex records. RoutinesForClipMode then hands out a row indexed
// by type, and each routine in it consumes one record at CurrentPolygon. DrawPolygon fetches
// projected vertices, rejects what is off screen, works out colours, sets render state and sends
// triangles. The state setters skip calls that would change nothing, so other code that alters
// that state must keep the Current variables in step.
TRANSFORMED_VERTEX TransformedVertices[TRANSFORMED_VERTEX_COUNT];
// A single scratch triangle. A quad's second half reuses slots 0 and 1 from its first, so nothing
// may overwrite them in between.
GrVertex TriangleVertices[3];

// Each routine, SkipPolygon included, moves this on by exactly one record; a wrong step would make
// all later records be misread.
uint8_t* CurrentPolygon;
const VECTOR* CurrentVertices;
const PLANE* CurrentPlanes;
// Indexed by a polygon's plane, while the vertex intensities below are indexed by its normals.
float FaceIntensities[FACE_INTENSITY_COUNT];
float VertexIntensities[VERTEX_INTENSITY_COUNT];
// Zero means nothing is forced.
uint8_t ForcedBlendMode;

// ---- Render state --------------------------------------------------------------------------

struct BLEND_FACTORS {
    GrEnum colourSource, colourDestination, alphaSource, alphaDestination;
};

// By blend mode: opaque, darken by source alpha, darken by source colour, additive.
static constexpr BLEND_FACTORS BlendFactors[] = {
    {GR_BLEND_ONE, GR_BLEND_ZERO, GR_BLEND_ONE, GR_BLEND_ZERO},
    {GR_BLEND_ZERO, GR_BLEND_ONE_MINUS_SRC_ALPHA, GR_BLEND_ONE, GR_BLEND_ZERO},
    {GR_BLEND_ZERO, GR_BLEND_ONE_MINUS_SRC_COLOR, GR_BLEND_ONE, GR_BLEND_ZERO},
    {GR_BLEND_ONE, GR_BLEND_ONE, GR_BLEND_ONE, GR_BLEND_ZERO},
};
// A new blend mode needs its own row, as the mode indexes the table directly.
static_assert(std::size(BlendFactors) == BLEND_ADDITIVE + 1);

// Only the low byte of the argument counts. A forced mode replaces any mode but 0, so opaque
// polygons stay opaque.
void SetPolygonBlend(int32_t blend) {
    uint8_t mode = uint8_t(blend);
    if (mode && ForcedBlendMode) mode = ForcedBlendMode;
    if (mode == CurrentBlendMode) return;
    CurrentBlendMode = mode;
    // Such a mode has no row, so the previous factors stay in force. It is still recorded as
    // current, so the next valid mode differs from it and is sent.
    if (mode > BLEND_ADDITIVE) return;
    const BLEND_FACTORS& f = BlendFactors[mode];
    RenderInterface.grAlphaBlendFunction(f.colourSource, f.colourDestination, f.alphaSource, f.alphaDestination);
}

// Every state other than vertex colour selects the texture multiplied by the iterated colour.
void SetColorCombine(int32_t state) {
    if (state == CurrentColorCombine) return;
    CurrentColorCombine = state;
    if (state == COMBINE_VERTEX_COLOUR)
        RenderInterface.grColorCombine(GR_COMBINE_FUNCTION_LOCAL, GR_COMBINE_FACTOR_ZERO, GR_COMBINE_LOCAL_ITERATED,
                                       GR_COMBINE_OTHER_CONSTANT, FXFALSE);
    else
        RenderInterface.grColorCombine(GR_COMBINE_FUNCTION_SCALE_OTHER, GR_COMBINE_FACTOR_LOCAL,
                                       GR_COMBINE_LOCAL_ITERATED, GR_COMBINE_OTHER_TEXTURE, FXFALSE);
}

// A page that is not resident has no texture memory to name: its polygons are drawn untextured.
bool SelectPolygonTexture(int page) {
    if (TexturePages[page].slot == NO_TEXTURE_SLOT) {
        SetColorCombine(COMBINE_VERTEX_COLOUR);
        return false;
    }
    // Set even when the page is unchanged, because an untextured polygon may have switched the
    // combine since while the texture source stayed the same.
    SetColorCombine(COMBINE_TEXTURE_TIMES_COLOUR);
    if (page != CurrentTexturePage) {
        CurrentTexturePage = page;
        RenderInterface.grTexSource(GR_TMU0, TexturePages[page].address, GR_MIPMAPLEVELMASK_BOTH,
                                    TexturePages[page].info);
    }
    return true;
}

// ---- The shared path -----------------------------------------------------------------------

enum BACKEND { BACKEND_GLIDE, BACKEND_D3D };

// Until the Direct3D back-end fills the extension slots its routines draw through the plain ones.
template <int Backend>
static void DrawTriangleNow() {
    // The plain call does no clipping of its own, so it is used only while NeedsScreenClip is
    // clear.
    auto plain = RenderInterface.grDrawTriangle;
    auto clipped = RenderInterface.guDrawTriangleWithClip;
    if constexpr (Backend == BACKEND_D3D) {
        if (RenderInterface.grDrawTriangleExt) plain = RenderInterface.grDrawTriangleExt;
        if (RenderInterface.guDrawTriangleWithClipExt) clipped = RenderInterface.guDrawTriangleWithClipExt;
    }
    (NeedsScreenClip ? clipped : plain)(&TriangleVertices[0], &TriangleVertices[1], &TriangleVertices[2]);
}

// Transforms and projects a vertex once per stamp, so polygons that share it reuse the result. The
// Glide and Direct3D variants project differently into the same record, so a stamp belongs to one
// back-end.
template <int Backend>
static TRANSFORMED_VERTEX* CachedVertex(int32_t index) {
    TRANSFORMED_VERTEX* v = &TransformedVertices[index];
    if (v->stamp == TransformStamp) return v;
    const VECTOR& model = CurrentVertices[index];
    v->x = model.x;
    v->y = model.y;
    v->z = model.z;
    if constexpr (Backend == BACKEND_GLIDE) TransformProjectSnapped(v);
    else TransformProject(v);
    return v;
}

// Rejects a polygon only when all its corners lie left of the screen or all lie above it. The test
// reads the sign bit, so 0 counts as inside and -0 as outside.
template <int N>
static bool OffScreen(TRANSFORMED_VERTEX* const* v) {
    bool left = true, above = true;
    for (int k = 0; k < N; k++) {
        left = left && std::signbit(v[k]->x);
        above = above && std::signbit(v[k]->y);
    }
    return left || above;
}

// Light is added only, each channel held at 255 after every light; the base is never capped.
void AddDynamicLightAt(float x, float y, float z, float* rgb) {
    // The position must be in camera space, as the lights' positions are compared with it
    // directly.
    for (int i = 0; i < ModelLightCount; i++) {
        const DYNAMIC_LIGHT& light = DynamicLights[ModelLights[i]];
        const float dx = light.x - x, dy = light.y - y, dz = light.z - z;
        const float d2 = dx * dx + dy * dy + dz * dz;
        // Written as a negated comparison so that a distance that is not a number is skipped too.
        if (!(d2 < light.radiusSquared)) continue;
        // The falloff is linear in squared distance. For a radius of 100 and a distance of 50 it
        // is (10000 - 2500) / 10000 = 0.75, so a light channel of 40 adds 30, and a base of 240 is
        // held at 255.
        const float f = (light.radiusSquared - d2) * light.inverseRadiusSquared;
        rgb[0] = std::fmin(rgb[0] + f * light.r, 255.0f);
        rgb[1] = std::fmin(rgb[1] + f * light.g, 255.0f);
        rgb[2] = std::fmin(rgb[2] + f * light.b, 255.0f);
    }
}

// In this path x and y already hold screen positions, so the separate camera copies are passed
// instead; z is still the camera depth.
static void AddDynamicLight(const TRANSFORMED_VERTEX* v, float* rgb) { AddDynamicLightAt(v->cameraX, v->cameraY, v->z, rgb); }

template <int Type>
static void VertexColours(const uint8_t* p, TRANSFORMED_VERTEX* const* v, float (*rgb)[3]) {
    constexpr POLYGON_LAYOUT L = LayoutOfType(Type);
    const float* colour = PolygonFloats(p, L.colour);
    for (int k = 0; k < L.vertexCount; k++) {
        // Layouts with several colours hold three floats per corner, so corner 2 starts at float
        // 6; with a single colour every corner reads the same three.
        const float* c = colour + (L.colours > 1 ? 3 * k : 0);
        // Stays at 1 for unlit types; lit gouraud types take the intensity of the corner's normal
        // and flat-lit ones that of the plane.
        float scale = 1.0f;
        if constexpr ((Type & POLY_LIT) && (Type & POLY_GOURAUD))
            scale = VertexIntensities[PolygonInts(p, L.normals)[k]];
        else if constexpr (Type & POLY_LIT)
            scale = FaceIntensities[reinterpret_cast<const MODEL_POLYGON*>(p)->plane];
        rgb[k][0] = c[0] * scale;
        rgb[k][1] = c[1] * scale;
        rgb[k][2] = c[2] * scale;
        // Added after the scaling, so the dynamic light is not dimmed by the surface's own
        // intensity. Untextured lit types get none.
        if constexpr ((Type & POLY_LIT) && (Type & POLY_TEXTURED))
            if (ModelLightCount) AddDynamicLight(v[k], rgb[k]);
    }
}

// The number k is the corner's place in the polygon record, not its slot in the triangle, because
// the texels are stored by corner.
template <int Type>
static void FillVertex(GrVertex* out, const uint8_t* p, const TRANSFORMED_VERTEX* v, const float* rgb, int k) {
    out->x = v->x;
    out->y = v->y;
    out->oow = v->oow;
    out->r = rgb[0];
    out->g = rgb[1];
    out->b = rgb[2];
    if constexpr (Type & POLY_TEXTURED) {
        const float* uv = PolygonFloats(p, LayoutOfType(Type).texels) + 2 * k;
        // Texel over depth changes linearly across the screen, unlike the texel itself, which is
        // what keeps the texture in perspective.
        out->tmuvtx[0].sow = uv[0] * v->oow;
        out->tmuvtx[0].tow = uv[1] * v->oow;
    }
}

// The shine copy of the triangle just built: same place and depth, grey level and the shine
// texels of each vertex's normal.
template <int Type>
static void QueueShine(const uint8_t* p, const int* order) {
    // The order must be the one TriangleVertices was filled with, since it maps each slot back to
    // the corner whose normal is looked up.
    const int32_t* normals = PolygonInts(p, LayoutOfType(Type).normals);
    GrVertex shine[3];
    for (int i = 0; i < 3; i++) {
        shine[i] = TriangleVertices[i];
        const SHINE_TEXCOORD& t = ShineTexCoords[normals[order[i]] & (SHINE_TEXCOORD_COUNT - 1)];
        shine[i].r = shine[i].g = shine[i].b = ShineLevel;
        shine[i].tmuvtx[0].sow = float(t.u) * shine[i].oow;
        shine[i].tmuvtx[0].tow = float(t.v) * shine[i].oow;
    }
    QueueAdditiveTriangle(&shine[0], &shine[1], &shine[2], NeedsScreenClip ? 1 : 0);
}

template <int Type, int Backend>
static void DrawPolygon(int32_t blend) {
    constexpr POLYGON_LAYOUT L = LayoutOfType(Type);
    constexpr bool shines = (Type & ~POLY_QUAD) == (POLY_LIT | POLY_GOURAUD | POLY_TEXTURED);
    const uint8_t* p = CurrentPolygon;
    // Done before the off-screen return, so a rejected polygon is still consumed.
    CurrentPolygon += L.size;
    const int32_t* index = PolygonInts(p, 8);
    TRANSFORMED_VERTEX* v[L.vertexCount];
    for (int k = 0; k < L.vertexCount; k++) v[k] = CachedVertex<Backend>(index[k]);
    // Comes before the colour and state work, so a rejected polygon costs only its vertices, and
    // those stay cached for its neighbours.
    if (NeedsScreenClip && OffScreen<L.vertexCount>(v)) return;
    float rgb[L.vertexCount][3];
    VertexColours<Type>(p, v, rgb);
    if constexpr (Type & POLY_TEXTURED) SelectPolygonTexture(p[2]);
    else SetColorCombine(COMBINE_VERTEX_COLOUR);
    SetPolygonBlend(blend);
    // A triangle is (0, 1, 2); a quad (0, 2, 1) and then (0, 2, 3).
    static constexpr int Orders[2][3] = {{0, 1, 2}, {0, 2, 1}};
    const int* order = Orders[L.vertexCount == 4];
    // Position, colour and texels are all picked by the same corner number; mixing slot and corner
    // here would swap the attributes of a quad's corners 1 and 2.
    for (int i = 0; i < 3; i++) FillVertex<Type>(&TriangleVertices[i], p, v[order[i]], rgb[order[i]], order[i]);
    // Shine mode 2 leaves the body out. The triangle is still filled, because the shine copies its
    // positions from it.
    const bool drawBody = !shines || ShineMode != 2;
    if (drawBody) DrawTriangleNow<Backend>();
    if constexpr (L.vertexCount == 4) {
        static constexpr int Second[3] = {0, 2, 3};
        // Slots 0 and 1 already hold corners 0 and 2, which both halves share, so only slot 2
        // changes from corner 1 to corner 3.
        FillVertex<Type>(&TriangleVertices[2], p, v[3], rgb[3], 3);
        if (drawBody) DrawTriangleNow<Backend>();
        if constexpr (shines)
            if (ShineMode) {
                // Slot 2 holds corner 3 by now, so corner 1 is put back to rebuild the first half
                // for its shine, and corner 3 follows for the second half. Both body triangles
                // have been drawn before either shine is queued.
                FillVertex<Type>(&TriangleVertices[2], p, v[1], rgb[1], 1);
                QueueShine<Type>(p, order);
                FillVertex<Type>(&TriangleVertices[2], p, v[3], rgb[3], 3);
                QueueShine<Type>(p, Second);
            }
    } else if constexpr (shines) {
        // The triangle just drawn is still in TriangleVertices, so nothing has to be refilled.
        if (ShineMode) QueueShine<Type>(p, order);
    }
}

// The record's first byte is its type, which gives the size to step over; the blend argument is
// ignored.
void SkipPolygon(int32_t) { CurrentPolygon += PolygonSizeTable[*CurrentPolygon]; }

#define DEFINE_POLYGON_ROUTINES(name, type)                                          \
    void name(int32_t blend) { DrawPolygon<type, BACKEND_GLIDE>(blend); }            \
    void name##D3D(int32_t blend) { DrawPolygon<type, BACKEND_D3D>(blend); }
// The number is a sum of type bits: 1 for a quad, 2 for gouraud, 4 for textured and 16 for lit, so
// 23 has all four.
DEFINE_POLYGON_ROUTINES(DrawFlatTriangle, 0)
DEFINE_POLYGON_ROUTINES(DrawFlatQuad, 1)
DEFINE_POLYGON_ROUTINES(DrawGouraudTriangle, 2)
DEFINE_POLYGON_ROUTINES(DrawGouraudQuad, 3)
DEFINE_POLYGON_ROUTINES(DrawTexturedTriangle, 4)
DEFINE_POLYGON_ROUTINES(DrawTexturedQuad, 5)
DEFINE_POLYGON_ROUTINES(DrawGouraudTexturedTriangle, 6)
DEFINE_POLYGON_ROUTINES(DrawGouraudTexturedQuad, 7)
DEFINE_POLYGON_ROUTINES(DrawLitFlatTriangle, 16)
DEFINE_POLYGON_ROUTINES(DrawLitFlatQuad, 17)
DEFINE_POLYGON_ROUTINES(DrawLitGouraudTriangle, 18)
DEFINE_POLYGON_ROUTINES(DrawLitGouraudQuad, 19)
DEFINE_POLYGON_ROUTINES(DrawLitTexturedTriangle, 20)
DEFINE_POLYGON_ROUTINES(DrawLitTexturedQuad, 21)
DEFINE_POLYGON_ROUTINES(DrawLitGouraudTexturedTriangle, 22)
DEFINE_POLYGON_ROUTINES(DrawLitGouraudTexturedQuad, 23)
#undef DEFINE_POLYGON_ROUTINES

// ---- Tables --------------------------------------------------------------------------------

POLYGON_ROUTINE PolygonRoutineTable[POLYGON_TABLE_COUNT][MODEL_TYPE_COUNT];
// Points at a whole row, so adding a clip mode moves on by one full table of types.
POLYGON_ROUTINE (*ActivePolygonRoutines)[MODEL_TYPE_COUNT] = &PolygonRoutineTable[GLIDE_CLIP_NONE];

struct ROUTINE_SET {
    POLYGON_ROUTINE none, near, far;
};

// Expands to two sets, Glide and then Direct3D, each in the order none, near, far, which must
// match the members they initialise.
#define ROUTINES(name) {name, name##NearClip, name##FarClip}, {name##D3D, name##NearClipD3D, name##FarClipD3D}
static const struct {
    int type;
    ROUTINE_SET glide, d3d;
} RoutinesByType[] = {
    {0, ROUTINES(DrawFlatTriangle)},
    {1, ROUTINES(DrawFlatQuad)},
    {2, ROUTINES(DrawGouraudTriangle)},
    {3, ROUTINES(DrawGouraudQuad)},
    {4, ROUTINES(DrawTexturedTriangle)},
    {5, ROUTINES(DrawTexturedQuad)},
    {6, ROUTINES(DrawGouraudTexturedTriangle)},
    {7, ROUTINES(DrawGouraudTexturedQuad)},
    {16, ROUTINES(DrawLitFlatTriangle)},
    {17, ROUTINES(DrawLitFlatQuad)},
    {18, ROUTINES(DrawLitGouraudTriangle)},
    {19, ROUTINES(DrawLitGouraudQuad)},
    {20, ROUTINES(DrawLitTexturedTriangle)},
    {21, ROUTINES(DrawLitTexturedQuad)},
    {22, ROUTINES(DrawLitGouraudTexturedTriangle)},
    {23, ROUTINES(DrawLitGouraudTexturedQuad)},
};
#undef ROUTINES
// Eight combinations of quad, gouraud and textured, each unlit and lit, make 16.
static_assert(std::size(RoutinesByType) == 16);

// Every polygon type, the translucent ones with the routines of their opaque layout; an
// undefined type byte (which the unpacking refuses) passes the polygon by. Untextured gouraud
// polygons have far routines of their own: skipping them would open holes in a model that
// reaches past the draw distance.
static void FillRoutineTables() {
    // Runs first so that no slot stays null. It also fills the entry that the two functions below
    // test to see whether the tables have been built.
    for (auto& table : PolygonRoutineTable)
        for (POLYGON_ROUTINE& routine : table) routine = SkipPolygon;
    for (const auto& entry : RoutinesByType) {
        for (int type : {entry.type, entry.type | POLY_TRANSLUCENT}) {
            PolygonRoutineTable[GLIDE_CLIP_NONE][type] = entry.glide.none;
            PolygonRoutineTable[GLIDE_CLIP_NEAR][type] = entry.glide.near;
            PolygonRoutineTable[GLIDE_CLIP_FAR][type] = entry.glide.far;
            PolygonRoutineTable[D3D_CLIP_NONE][type] = entry.d3d.none;
            PolygonRoutineTable[D3D_CLIP_NEAR][type] = entry.d3d.near;
            PolygonRoutineTable[D3D_CLIP_FAR][type] = entry.d3d.far;
        }
    }
}

void InstallPolygonRoutines(int glide) {
    // The tables start zeroed, so a null first entry means they were never filled; later calls
    // only reset the stamps and choose the back-end.
    if (PolygonRoutineTable[GLIDE_CLIP_NONE][0] == nullptr) FillRoutineTables();
    // The stamps start again at every screen open: records stamped before would pass for the
    // new models' vertices.
    for (TRANSFORMED_VERTEX& v : TransformedVertices) v.stamp = FIRST_TRANSFORM_STAMP - 1;
    // This is the back-end's first row. Its near and far rows must follow directly, because the
    // clip mode is added to this pointer.
    ActivePolygonRoutines = &PolygonRoutineTable[glide ? GLIDE_CLIP_NONE : D3D_CLIP_NONE];
}

POLYGON_ROUTINE* RoutinesForClipMode(int32_t clipMode) {
    // A caller that arrives before any installation gets the Glide routines.
    if (PolygonRoutineTable[GLIDE_CLIP_NONE][0] == nullptr) InstallPolygonRoutines(1);
    // Only the low byte is used, and values out of range are held to the last mode: -1 becomes 255
    // and selects the last mode, while 256 becomes 0.
    const uint8_t mode = uint8_t(clipMode);
    return ActivePolygonRoutines[mode < CLIP_MODE_COUNT ? mode : CLIP_MODE_COUNT - 1];
}
