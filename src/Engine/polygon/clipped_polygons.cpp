// The polygon routines of clip modes 1 (near plane) and 2 (draw distance): the polygon is cut
// in camera space against one plane, and only what is left is projected, so no vertex behind
// the camera is ever divided by its depth. One template serves both planes and back-ends, so
// every per-type decision is made at compile time.
#include <cmath>

#include "Engine/3dfx/lights.h"
#include "Engine/3dfx/render.h"
#include "Engine/3dfx/screen.h"
#include "Engine/polygon/clip.h"
#include "Engine/polygon/polygons.h"
#include "Engine/polygon/shine.h"

namespace {

// Draws the polygon at CurrentPolygon after cutting it against one plane. DrawClipped steps the
// stream on, brings the vertices to camera space, lets PrepareInputs gather the attributes and
// ClipByType run the edges, then projects the list left in ClipVertices and draws it as triangles
// built in TriangleVertices. The set chosen in ClipByType must cover what FillCorner and
// QueueClippedShine read later, because a field that was not carried holds a stale value. The
// lights flag is worked out once and passed down so that these steps agree.
enum CLIP_BACKEND { CLIP_GLIDE, CLIP_D3D };

// Everything a vertex may carry through a clipper; each type fills only what its set reads.
struct CLIP_INPUT {
    // Keep r, g and b adjacent and in this order: the address of r is handed to AddDynamicLightAt
    // as an array of three floats.
    float r, g, b, u, v, intensity, shineU, shineV;
};

enum CLIP_SET { SET_NONE, SET_SHADE, SET_UV, SET_RGB, SET_RGBUV, SET_RGBUVUV };

// Far picks between two clippers of the same signature, and Set decides which attributes are
// passed on.
template <bool Far, int Set>
void ClipOneEdge(const TRANSFORMED_VERTEX* a, const TRANSFORMED_VERTEX* b, const CLIP_INPUT& A, const CLIP_INPUT& B) {
    if constexpr (Set == SET_NONE) (Far ? ClipEdgeFar : ClipEdgeNear)(a, b);
    else if constexpr (Set == SET_SHADE) (Far ? ClipEdgeFarShade : ClipEdgeNearShade)(a, b, A.intensity, B.intensity);
    else if constexpr (Set == SET_UV) (Far ? ClipEdgeFarUV : ClipEdgeNearUV)(a, b, A.u, A.v, B.u, B.v);
    else if constexpr (Set == SET_RGB) (Far ? ClipEdgeFarRGB : ClipEdgeNearRGB)(a, b, A.r, A.g, A.b, B.r, B.g, B.b);
    else if constexpr (Set == SET_RGBUV)
        (Far ? ClipEdgeFarRGBUV : ClipEdgeNearRGBUV)(a, b, A.r, A.g, A.b, A.u, A.v, B.r, B.g, B.b, B.u, B.v);
    else {
        // This fires as soon as the far variant is instantiated, even on a path that would never
        // run, which is why ClipByType settles Far at compile time before it looks at ShineMode.
        static_assert(!Far, "the shine is not drawn past the draw distance");
        ClipEdgeNearRGBUVUV(a, b, A.r, A.g, A.b, A.u, A.v, A.shineU, A.shineV, B.r, B.g, B.b, B.u, B.v, B.shineU,
                            B.shineV);
    }
}

// The first vertex of each edge walked; the edge closes on the next vertex. The order decides
// which corner comes first in the list and so how the outline is split into triangles.
constexpr int PlainEdgeStarts[2][4] = {{0, 1, 2, 0}, {0, 1, 2, 3}};
// An uncut gouraud quad walks edges 3-0, 0-1, 1-2, 2-3 and lists corners 0, 1, 2, 3, so it is
// split along 0-2. The plain walk lists 1, 2, 3, 0 and splits along 1-3. The fourth entry of a
// triangle's row is padding that is never read.
constexpr int GouraudEdgeStarts[2][4] = {{1, 2, 0, 0}, {3, 0, 1, 2}};
template <int Type>
constexpr const int* EdgeStarts() {
    // The quad bit serves directly as the row index, 0 for a triangle and 1 for a quad.
    return ((Type & POLY_GOURAUD) ? GouraudEdgeStarts : PlainEdgeStarts)[Type & POLY_QUAD];
}

template <int Type, bool Far, int Set>
void ClipPolygon(TRANSFORMED_VERTEX* const* v, const CLIP_INPUT* in) {
    constexpr int N = LayoutOfType(Type).vertexCount;
    const int* starts = EdgeStarts<Type>();
    ResetClipVertices();
    for (int e = 0; e < N; e++) {
        // The remainder closes the ring: in a quad the edge that starts at 3 ends at 0.
        const int a = starts[e], b = (a + 1) % N;
        ClipOneEdge<Far, Set>(v[a], v[b], in[a], in[b]);
    }
}

// Camera space only: the clipped routines project after cutting.
TRANSFORMED_VERTEX* CameraVertex(int32_t index) {
    TRANSFORMED_VERTEX* v = &TransformedVertices[index];
    // A matching stamp means the vertex was already transformed for an earlier polygon. The
    // clip-mode-0 routines keep screen positions in x and y of these same records, so one stamp
    // must not cover both kinds of drawing.
    if (v->stamp == TransformStamp) return v;
    const VECTOR& model = CurrentVertices[index];
    v->x = model.x;
    v->y = model.y;
    v->z = model.z;
    TransformVertex(v);
    return v;
}

template <int Type>
constexpr bool IsLitGouraudTextured() {
    return (Type & ~POLY_QUAD) == (POLY_LIT | POLY_GOURAUD | POLY_TEXTURED);
}
template <int Type>
constexpr bool IsLitTextured() {
    return (Type & ~POLY_QUAD) == (POLY_LIT | POLY_TEXTURED);
}

// Sets only the fields that the type needs and leaves the others indeterminate. Light is worked
// out at the original corners, before the cut, so a cut corner gets a value interpolated between
// its edge's two ends.
template <int Type, bool Far>
void PrepareInputs(const uint8_t* p, TRANSFORMED_VERTEX* const* v, CLIP_INPUT* in, bool lights) {
    constexpr POLYGON_LAYOUT L = LayoutOfType(Type);
    const float* colour = PolygonFloats(p, L.colour);
    for (int k = 0; k < L.vertexCount; k++) {
        CLIP_INPUT& c = in[k];
        if constexpr (Type & POLY_TEXTURED) {
            // Texels are stored as two floats per corner, so corner 2 reads floats 4 and 5.
            const float* uv = PolygonFloats(p, L.texels) + 2 * k;
            c.u = uv[0];
            c.v = uv[1];
        }
        if constexpr ((Type & POLY_GOURAUD) && !(Type & POLY_LIT)) {
            c.r = colour[3 * k];
            c.g = colour[3 * k + 1];
            c.b = colour[3 * k + 2];
        } else if constexpr ((Type & POLY_GOURAUD) && (Type & POLY_LIT)) {
            // Lit gouraud polygons have one colour and a normal per corner; the normal's intensity
            // scales that colour, so 200 at intensity 0.5 becomes 100.
            const int32_t normal = PolygonInts(p, L.normals)[k];
            const float scale = VertexIntensities[normal];
            c.intensity = scale;
            c.r = colour[0] * scale;
            c.g = colour[1] * scale;
            c.b = colour[2] * scale;
            if constexpr (Type & POLY_TEXTURED) {
                // CameraVertex does not project, so x, y and z can be passed to the light code as
                // they are.
                if (ModelLightCount) AddDynamicLightAt(v[k]->x, v[k]->y, v[k]->z, &c.r);
                // The mask wraps the normal's index into the table, which works only while the
                // table's size is a power of two.
                const SHINE_TEXCOORD& t = ShineTexCoords[normal & (SHINE_TEXCOORD_COUNT - 1)];
                c.shineU = float(t.u);
                c.shineV = float(t.v);
            }
        } else if constexpr (IsLitTextured<Type>() && !Far) {
            // Without dynamic lights all corners share the face colour from FaceColour, and the
            // clipper then carries only the texels, so the unset colour is never read.
            if (!lights) continue;
            const float scale = FaceIntensities[reinterpret_cast<const MODEL_POLYGON*>(p)->plane];
            c.r = colour[0] * scale;
            c.g = colour[1] * scale;
            c.b = colour[2] * scale;
            AddDynamicLightAt(v[k]->x, v[k]->y, v[k]->z, &c.r);
        }
    }
}

// The chosen set has to agree with InterpolatedColour: wherever that returns true, r, g and b must
// be among the carried fields.
template <int Type, bool Far>
void ClipByType(TRANSFORMED_VERTEX* const* v, const CLIP_INPUT* in, bool lights) {
    // Triangles and quads of one kind carry the same fields, so the quad bit is dropped before the
    // choice.
    constexpr int base = Type & ~POLY_QUAD;
    if constexpr (base == 0 || base == POLY_LIT) ClipPolygon<Type, Far, SET_NONE>(v, in);
    else if constexpr (base == POLY_GOURAUD) ClipPolygon<Type, Far, SET_RGB>(v, in);
    else if constexpr (base == (POLY_LIT | POLY_GOURAUD)) ClipPolygon<Type, Far, SET_SHADE>(v, in);
    else if constexpr (base == POLY_TEXTURED) ClipPolygon<Type, Far, SET_UV>(v, in);
    else if constexpr (base == (POLY_GOURAUD | POLY_TEXTURED)) ClipPolygon<Type, Far, SET_RGBUV>(v, in);
    else if constexpr (IsLitTextured<Type>())
        lights ? ClipPolygon<Type, Far, SET_RGBUV>(v, in) : ClipPolygon<Type, Far, SET_UV>(v, in);
    else if constexpr (Far) ClipPolygon<Type, Far, SET_RGBUV>(v, in);
    else ShineMode ? ClipPolygon<Type, Far, SET_RGBUVUV>(v, in) : ClipPolygon<Type, Far, SET_RGBUV>(v, in);
}

// The reciprocal depth is kept beside the position because the texel coordinates are scaled by it
// later.
struct SCREEN_POINT {
    float x, y, oow;
};

template <int Backend>
void ProjectClipVertices(SCREEN_POINT* out) {
    // The caller has already refused counts above the list's limit; without that check this loop
    // would run past both arrays.
    for (int k = 0; k < ClipCount; k++) {
        const CLIP_VERTEX& c = ClipVertices[k];
        // The index is held inside the table for a model too large for its depths.
        const float oow = ReciprocalTable[ReciprocalIndex(c.z)];
        // With a reciprocal of 0.01 and a focal length of 400 the factor is 4, so x = 20 lands 80
        // to the right of the centre. In the Glide branch the bias must come off after the snap
        // centre is added, as regrouping float terms changes the rounding.
        const float f = oow * FocalLength;
        if constexpr (Backend == CLIP_GLIDE)
            out[k] = {(c.x * f + SnapScreenCentre.x) - SNAP_BIAS, (c.y * f + SnapScreenCentre.y) - SNAP_BIAS, oow};
        else
            out[k] = {c.x * f + ScreenCentre.x, c.y * f + ScreenCentre.y, oow};
    }
}

// True when every corner has a negative x, or every corner a negative y. Corners at x = -5, -2 and
// 3 keep the polygon. The right and bottom edges are not tested, so an outline beyond them still
// goes to the draw call.
bool OutlineOffScreen(const SCREEN_POINT* s) {
    bool left = true, above = true;
    for (int k = 0; k < ClipCount; k++) {
        left = left && std::signbit(s[k].x);
        above = above && std::signbit(s[k].y);
    }
    return left || above;
}

// Which corners carry their own interpolated colour rather than one face colour.
template <int Type, bool Far>
bool InterpolatedColour(bool lights) {
    // Lit gouraud polygons without texture also give false, because FillCorner builds their colour
    // from the face colour and the carried intensity.
    if constexpr (IsLitTextured<Type>()) return !Far && lights;
    return (Type & POLY_GOURAUD) && !((Type & POLY_LIT) && !(Type & POLY_TEXTURED));
}

template <int Type>
void FaceColour(const uint8_t* p, float* rgb) {
    const float* colour = PolygonFloats(p, LayoutOfType(Type).colour);
    // The face intensity applies to flat-lit types only. Lit gouraud types get an intensity per
    // corner elsewhere and would otherwise be scaled twice.
    float scale = 1.0f;
    if constexpr ((Type & POLY_LIT) && !(Type & POLY_GOURAUD))
        scale = FaceIntensities[reinterpret_cast<const MODEL_POLYGON*>(p)->plane];
    for (int i = 0; i < 3; i++) rgb[i] = colour[i] * scale;
}

template <int Type, int Backend, bool Far>
void FillCorner(GrVertex* out, int k, const SCREEN_POINT* s, const float* face, bool interpolated) {
    const CLIP_VERTEX& c = ClipVertices[k];
    out->x = s[k].x;
    out->y = s[k].y;
    out->oow = s[k].oow;
    if constexpr (Backend == CLIP_D3D) out->z = c.z;
    // All corners share one colour here, so interpolating the single intensity and multiplying
    // afterwards gives the same result as interpolating three channels.
    if constexpr ((Type & POLY_LIT) && (Type & POLY_GOURAUD) && !(Type & POLY_TEXTURED)) {
        out->r = face[0] * c.intensity;
        out->g = face[1] * c.intensity;
        out->b = face[2] * c.intensity;
    } else if (interpolated) {
        out->r = c.r;
        out->g = c.g;
        out->b = c.b;
    } else {
        out->r = face[0];
        out->g = face[1];
        out->b = face[2];
    }
    if constexpr (Type & POLY_TEXTURED) {
        // Glide takes texel coordinates already divided by depth: u = 128 at a reciprocal of 0.01
        // is stored as 1.28.
        out->tmuvtx[0].sow = c.u * s[k].oow;
        out->tmuvtx[0].tow = c.v * s[k].oow;
    }
}

template <int Backend>
void DrawClippedTriangle(const GrVertex* t) {
    auto draw = RenderInterface.guDrawTriangleWithClip;
    if constexpr (Backend == CLIP_D3D)
        if (RenderInterface.guDrawTriangleWithClipExt) draw = RenderInterface.guDrawTriangleWithClipExt;
    draw(&t[0], &t[1], &t[2]);
}

// Copies position and depth from TriangleVertices, so it must run before the next triangle is
// filled in. The corners argument must be the one that triangle was built from, or the shine
// texels go to the wrong vertices.
void QueueClippedShine(const int* corners) {
    GrVertex shine[3];
    for (int i = 0; i < 3; i++) {
        const CLIP_VERTEX& c = ClipVertices[corners[i]];
        shine[i] = TriangleVertices[i];
        shine[i].r = shine[i].g = shine[i].b = ShineLevel;
        shine[i].tmuvtx[0].sow = c.shineU * shine[i].oow;
        shine[i].tmuvtx[0].tow = c.shineV * shine[i].oow;
    }
    // The final 1 is what the clip-mode-0 path passes when NeedsScreenClip is set.
    QueueAdditiveTriangle(&shine[0], &shine[1], &shine[2], 1);
}

template <int Type, int Backend, bool Far>
void DrawClipped(int32_t blend) {
    constexpr POLYGON_LAYOUT L = LayoutOfType(Type);
    constexpr bool shines = !Far && IsLitGouraudTextured<Type>();
    const uint8_t* p = CurrentPolygon;
    // The stream moves on before any early return, so a refused or hidden polygon still leaves it
    // at the next record.
    CurrentPolygon += L.size;
    const int32_t* index = PolygonInts(p, 8);
    TRANSFORMED_VERTEX* v[L.vertexCount];
    for (int k = 0; k < L.vertexCount; k++) v[k] = CameraVertex(index[k]);
    const bool lights = IsLitTextured<Type>() && !Far && ModelLightCount != 0;
    CLIP_INPUT in[L.vertexCount];
    PrepareInputs<Type, Far>(p, v, in, lights);
    ClipByType<Type, Far>(v, in, lights);
    // More corners than the list holds comes only from a quad that is not convex or not
    // planar; such a quad is refused rather than drawn from a partial outline.
    if (ClipCount < 3 || ClipCount > CLIP_VERTEX_LIMIT) return;
    // From here ClipCount is 3, 4 or 5, which keeps every index into this array and the fan table
    // in range.
    SCREEN_POINT s[CLIP_VERTEX_LIMIT];
    ProjectClipVertices<Backend>(s);
    // Tested before any render state is touched, so a hidden polygon causes no state change.
    if (OutlineOffScreen(s)) return;
    // The result can be ignored: for a page that is not resident, the combine has already been set
    // to vertex colour.
    if constexpr (Type & POLY_TEXTURED) SelectPolygonTexture(p[2]);
    else SetColorCombine(COMBINE_VERTEX_COLOUR);
    SetPolygonBlend(blend);
    float face[3];
    FaceColour<Type>(p, face);
    const bool interpolated = InterpolatedColour<Type, Far>(lights);
    static constexpr int Whole[3] = {0, 1, 2};
    // Every triangle holds corner 0. Four corners use the first two rows and five use all three;
    // the winding differs from row to row.
    static constexpr int Fan[3][3] = {{0, 2, 1}, {0, 2, 3}, {0, 4, 3}};
    const int count = ClipCount == 3 ? 1 : ClipCount - 2;
    for (int t = 0; t < count; t++) {
        const int* corners = ClipCount == 3 ? Whole : Fan[t];
        for (int i = 0; i < 3; i++)
            FillCorner<Type, Backend, Far>(&TriangleVertices[i], corners[i], s, face, interpolated);
        // Shine mode 2 draws the shine alone, while the other non-zero modes draw it as well as
        // the body.
        if (!shines || ShineMode != 2) DrawClippedTriangle<Backend>(TriangleVertices);
        if constexpr (shines)
            if (ShineMode) QueueClippedShine(corners);
    }
}

}  // namespace

// Gives each type its near and far routine for both back-ends; the names must match the
// declarations in clip.h.
#define DEFINE_CLIPPED_ROUTINES(name, type)                                                  \
    void name##NearClip(int32_t blend) { DrawClipped<type, CLIP_GLIDE, false>(blend); }      \
    void name##NearClipD3D(int32_t blend) { DrawClipped<type, CLIP_D3D, false>(blend); }     \
    void name##FarClip(int32_t blend) { DrawClipped<type, CLIP_GLIDE, true>(blend); }        \
    void name##FarClipD3D(int32_t blend) { DrawClipped<type, CLIP_D3D, true>(blend); }
DEFINE_CLIPPED_ROUTINES(DrawFlatTriangle, 0)
DEFINE_CLIPPED_ROUTINES(DrawFlatQuad, 1)
DEFINE_CLIPPED_ROUTINES(DrawGouraudTriangle, 2)
DEFINE_CLIPPED_ROUTINES(DrawGouraudQuad, 3)
DEFINE_CLIPPED_ROUTINES(DrawTexturedTriangle, 4)
DEFINE_CLIPPED_ROUTINES(DrawTexturedQuad, 5)
DEFINE_CLIPPED_ROUTINES(DrawGouraudTexturedTriangle, 6)
DEFINE_CLIPPED_ROUTINES(DrawGouraudTexturedQuad, 7)
DEFINE_CLIPPED_ROUTINES(DrawLitFlatTriangle, 16)
DEFINE_CLIPPED_ROUTINES(DrawLitFlatQuad, 17)
DEFINE_CLIPPED_ROUTINES(DrawLitGouraudTriangle, 18)
DEFINE_CLIPPED_ROUTINES(DrawLitGouraudQuad, 19)
DEFINE_CLIPPED_ROUTINES(DrawLitTexturedTriangle, 20)
DEFINE_CLIPPED_ROUTINES(DrawLitTexturedQuad, 21)
DEFINE_CLIPPED_ROUTINES(DrawLitGouraudTexturedTriangle, 22)
DEFINE_CLIPPED_ROUTINES(DrawLitGouraudTexturedQuad, 23)
#undef DEFINE_CLIPPED_ROUTINES
