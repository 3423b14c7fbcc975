// Clipping one polygon against one plane of constant camera depth, one edge at a time, into a
// shared output list; and the polygon routines of the two clip modes that use it.
#pragma once

#include <cstdint>

#include "Engine/3dfx/transform.h"

struct CLIP_VERTEX {
    float x, y, z;  // camera space
    float u, v;     // texels of the polygon's page
    float intensity;
    float r, g, b;
    float shineU, shineV;
};
static_assert(sizeof(CLIP_VERTEX) == 44);

// A convex planar quad cut by one plane leaves at most five corners.
constexpr int CLIP_VERTEX_LIMIT = 5;

extern CLIP_VERTEX ClipVertices[CLIP_VERTEX_LIMIT];
extern CLIP_VERTEX* ClipCursor;
// Counts every corner the edges produced, also those past the list's end, which are not
// written: a count above CLIP_VERTEX_LIMIT marks a polygon to refuse.
extern int32_t ClipCount;

// Empties the list before a polygon's first edge.
void ResetClipVertices();

// Each clipper takes the edge's ends a and b (camera x, y, z in x, y, z), then a's attributes,
// then b's, and appends the crossing point (when the edge crosses) and then b (when b is on the
// visible side). Near: visible at z >= 50; far: visible at z <= DrawDistance.
using CLIP_VERTEX_IN = const TRANSFORMED_VERTEX*;
void ClipEdgeNear(CLIP_VERTEX_IN a, CLIP_VERTEX_IN b);
void ClipEdgeNearShade(CLIP_VERTEX_IN a, CLIP_VERTEX_IN b, float ia, float ib);
void ClipEdgeNearUV(CLIP_VERTEX_IN a, CLIP_VERTEX_IN b, float ua, float va, float ub, float vb);
void ClipEdgeNearRGB(CLIP_VERTEX_IN a, CLIP_VERTEX_IN b, float ra, float ga, float ba, float rb, float gb, float bb);
void ClipEdgeNearRGBUV(CLIP_VERTEX_IN a, CLIP_VERTEX_IN b, float ra, float ga, float ba, float ua, float va,
                       float rb, float gb, float bb, float ub, float vb);
void ClipEdgeNearRGBUVUV(CLIP_VERTEX_IN a, CLIP_VERTEX_IN b, float ra, float ga, float ba, float ua, float va,
                         float sua, float sva, float rb, float gb, float bb, float ub, float vb, float sub,
                         float svb);
void ClipEdgeNearUVShade(CLIP_VERTEX_IN a, CLIP_VERTEX_IN b, float ua, float va, float ia, float ub, float vb,
                         float ib);
void ClipEdgeNearUVUVShade(CLIP_VERTEX_IN a, CLIP_VERTEX_IN b, float ua, float va, float sua, float sva, float ia,
                           float ub, float vb, float sub, float svb, float ib);
void ClipEdgeFar(CLIP_VERTEX_IN a, CLIP_VERTEX_IN b);
void ClipEdgeFarUV(CLIP_VERTEX_IN a, CLIP_VERTEX_IN b, float ua, float va, float ub, float vb);
void ClipEdgeFarRGBUV(CLIP_VERTEX_IN a, CLIP_VERTEX_IN b, float ra, float ga, float ba, float ua, float va,
                      float rb, float gb, float bb, float ub, float vb);
// Untextured gouraud polygons reaching past the draw distance are cut, not dropped.
void ClipEdgeFarRGB(CLIP_VERTEX_IN a, CLIP_VERTEX_IN b, float ra, float ga, float ba, float rb, float gb, float bb);
void ClipEdgeFarShade(CLIP_VERTEX_IN a, CLIP_VERTEX_IN b, float ia, float ib);

// Clip mode 1 (near plane) and clip mode 2 (draw distance); Direct3D twins end in D3D.
#define DECLARE_CLIPPED_ROUTINES(name)              \
    void name##NearClip(int32_t blend);             \
    void name##NearClipD3D(int32_t blend);          \
    void name##FarClip(int32_t blend);              \
    void name##FarClipD3D(int32_t blend);
DECLARE_CLIPPED_ROUTINES(DrawFlatTriangle)
DECLARE_CLIPPED_ROUTINES(DrawFlatQuad)
DECLARE_CLIPPED_ROUTINES(DrawGouraudTriangle)
DECLARE_CLIPPED_ROUTINES(DrawGouraudQuad)
DECLARE_CLIPPED_ROUTINES(DrawTexturedTriangle)
DECLARE_CLIPPED_ROUTINES(DrawTexturedQuad)
DECLARE_CLIPPED_ROUTINES(DrawGouraudTexturedTriangle)
DECLARE_CLIPPED_ROUTINES(DrawGouraudTexturedQuad)
DECLARE_CLIPPED_ROUTINES(DrawLitFlatTriangle)
DECLARE_CLIPPED_ROUTINES(DrawLitFlatQuad)
DECLARE_CLIPPED_ROUTINES(DrawLitGouraudTriangle)
DECLARE_CLIPPED_ROUTINES(DrawLitGouraudQuad)
DECLARE_CLIPPED_ROUTINES(DrawLitTexturedTriangle)
DECLARE_CLIPPED_ROUTINES(DrawLitTexturedQuad)
DECLARE_CLIPPED_ROUTINES(DrawLitGouraudTexturedTriangle)
DECLARE_CLIPPED_ROUTINES(DrawLitGouraudTexturedQuad)
#undef DECLARE_CLIPPED_ROUTINES
