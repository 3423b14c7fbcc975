// The edge clippers share one body; each public clipper only names the fields it carries, so
// an entry's other fields keep what they held.
#include "Engine/polygon/clip.h"

#include "Engine/3dfx/screen.h"
#include "frontend/config.h"

// Cuts a polygon's edges against a plane of constant z and gathers the surviving corners in one
// global list. ResetClipVertices has to come before a polygon's first edge. The edges must then be
// passed in ring order, because a call never appends its start a, which is the end b of the edge
// before. ClipEdge classifies both ends and appends through AppendCrossing and AppendEnd, which
// take their slots from NextClipVertex. The list serves one polygon at a time, so it has to be
// read before the next reset.
CLIP_VERTEX ClipVertices[CLIP_VERTEX_LIMIT];
CLIP_VERTEX* ClipCursor = ClipVertices;
int32_t ClipCount;

// The corners themselves are not wiped, so a field the next clipper does not carry may still hold
// an earlier polygon's value.
void ResetClipVertices() {
    ClipCount = 0;
    ClipCursor = ClipVertices;
}

using CLIP_FIELD = float CLIP_VERTEX::*;

// A corner past the list's end is counted but not written, so no polygon can overrun it.
static CLIP_VERTEX* NextClipVertex() {
    // With five corners stored, the sixth gets a null slot and the cursor stays one past the last
    // element.
    CLIP_VERTEX* out = ClipCount < CLIP_VERTEX_LIMIT ? ClipCursor++ : nullptr;
    ClipCount++;
    return out;
}

// The i-th attribute goes to the i-th field of the pack, so array and pack must share one order.
// With an empty pack the array is never read and may be null.
template <CLIP_FIELD... Fields>
static void AppendEnd(const TRANSFORMED_VERTEX* b, const float* attributes) {
    CLIP_VERTEX* out = NextClipVertex();
    if (!out) return;
    out->x = b->x;
    out->y = b->y;
    out->z = b->z;
    int i = 0;
    ((out->*Fields = attributes[i++]), ...);
    (void)i;
}

// From the visible end k towards the hidden end o, so that the cut lands on the plane exactly.
template <CLIP_FIELD... Fields>
static void AppendCrossing(const TRANSFORMED_VERTEX* k, const TRANSFORMED_VERTEX* o, const float* ak,
                           const float* ao, float plane) {
    CLIP_VERTEX* out = NextClipVertex();
    if (!out) return;
    // The ends lie on different sides of the plane, so the divisor is never zero. With the plane
    // at 50, k at depth 100 and o at 25, t is 50 / 75 = 2/3, and an x running from 30 to 0 is cut
    // at 10.
    const float t = (k->z - plane) / (k->z - o->z);
    out->x = k->x - (k->x - o->x) * t;
    out->y = k->y - (k->y - o->y) * t;
    out->z = plane;
    // The comma fold runs strictly left to right, so i keeps step with the fields.
    int i = 0;
    ((out->*Fields = ak[i] - (ak[i] - ao[i]) * t, i++), ...);
    (void)i;
}

// An edge yields b when both ends are visible, the crossing when it leaves, the crossing and then
// b when it enters, and nothing when both are hidden. A point on the plane counts as visible. A
// triangle with one hidden corner thus gives 1 + 1 + 2 = 4 corners.
template <bool Far, CLIP_FIELD... Fields>
static void ClipEdge(const TRANSFORMED_VERTEX* a, const TRANSFORMED_VERTEX* b, const float* aa, const float* ab) {
    const float plane = Far ? DrawDistance : NEAR_PLANE_Z;
    const bool aIn = Far ? a->z <= plane : a->z >= plane;
    const bool bIn = Far ? b->z <= plane : b->z >= plane;
    if (aIn != bIn) {
        // Starting from the visible end whichever way the edge is walked gives two polygons that
        // share the edge the same cut point, so no crack opens between them.
        if (bIn) AppendCrossing<Fields...>(b, a, ab, aa, plane);
        else AppendCrossing<Fields...>(a, b, aa, ab, plane);
    }
    if (bIn) AppendEnd<Fields...>(b, ab);
}

// The value arrays in the clippers below must list their values in the order in which these macros
// are combined.
#define RGB_FIELDS &CLIP_VERTEX::r, &CLIP_VERTEX::g, &CLIP_VERTEX::b
#define UV_FIELDS &CLIP_VERTEX::u, &CLIP_VERTEX::v
#define SHINE_FIELDS &CLIP_VERTEX::shineU, &CLIP_VERTEX::shineV

void ClipEdgeNear(CLIP_VERTEX_IN a, CLIP_VERTEX_IN b) { ClipEdge<false>(a, b, nullptr, nullptr); }

void ClipEdgeNearShade(CLIP_VERTEX_IN a, CLIP_VERTEX_IN b, float ia, float ib) {
    ClipEdge<false, &CLIP_VERTEX::intensity>(a, b, &ia, &ib);
}

void ClipEdgeNearUV(CLIP_VERTEX_IN a, CLIP_VERTEX_IN b, float ua, float va, float ub, float vb) {
    const float A[] = {ua, va}, B[] = {ub, vb};
    ClipEdge<false, UV_FIELDS>(a, b, A, B);
}

void ClipEdgeNearRGB(CLIP_VERTEX_IN a, CLIP_VERTEX_IN b, float ra, float ga, float ba, float rb, float gb, float bb) {
    const float A[] = {ra, ga, ba}, B[] = {rb, gb, bb};
    ClipEdge<false, RGB_FIELDS>(a, b, A, B);
}

void ClipEdgeNearRGBUV(CLIP_VERTEX_IN a, CLIP_VERTEX_IN b, float ra, float ga, float ba, float ua, float va,
                       float rb, float gb, float bb, float ub, float vb) {
    const float A[] = {ra, ga, ba, ua, va}, B[] = {rb, gb, bb, ub, vb};
    ClipEdge<false, RGB_FIELDS, UV_FIELDS>(a, b, A, B);
}

void ClipEdgeNearRGBUVUV(CLIP_VERTEX_IN a, CLIP_VERTEX_IN b, float ra, float ga, float ba, float ua, float va,
                         float sua, float sva, float rb, float gb, float bb, float ub, float vb, float sub,
                         float svb) {
    const float A[] = {ra, ga, ba, ua, va, sua, sva}, B[] = {rb, gb, bb, ub, vb, sub, svb};
    ClipEdge<false, RGB_FIELDS, UV_FIELDS, SHINE_FIELDS>(a, b, A, B);
}

void ClipEdgeNearUVShade(CLIP_VERTEX_IN a, CLIP_VERTEX_IN b, float ua, float va, float ia, float ub, float vb,
                         float ib) {
    const float A[] = {ua, va, ia}, B[] = {ub, vb, ib};
    ClipEdge<false, UV_FIELDS, &CLIP_VERTEX::intensity>(a, b, A, B);
}

void ClipEdgeNearUVUVShade(CLIP_VERTEX_IN a, CLIP_VERTEX_IN b, float ua, float va, float sua, float sva, float ia,
                           float ub, float vb, float sub, float svb, float ib) {
    const float A[] = {ua, va, sua, sva, ia}, B[] = {ub, vb, sub, svb, ib};
    ClipEdge<false, UV_FIELDS, SHINE_FIELDS, &CLIP_VERTEX::intensity>(a, b, A, B);
}

void ClipEdgeFar(CLIP_VERTEX_IN a, CLIP_VERTEX_IN b) { ClipEdge<true>(a, b, nullptr, nullptr); }

void ClipEdgeFarUV(CLIP_VERTEX_IN a, CLIP_VERTEX_IN b, float ua, float va, float ub, float vb) {
    const float A[] = {ua, va}, B[] = {ub, vb};
    ClipEdge<true, UV_FIELDS>(a, b, A, B);
}

void ClipEdgeFarRGBUV(CLIP_VERTEX_IN a, CLIP_VERTEX_IN b, float ra, float ga, float ba, float ua, float va,
                      float rb, float gb, float bb, float ub, float vb) {
    const float A[] = {ra, ga, ba, ua, va}, B[] = {rb, gb, bb, ub, vb};
    ClipEdge<true, RGB_FIELDS, UV_FIELDS>(a, b, A, B);
}

void ClipEdgeFarRGB(CLIP_VERTEX_IN a, CLIP_VERTEX_IN b, float ra, float ga, float ba, float rb, float gb, float bb) {
    const float A[] = {ra, ga, ba}, B[] = {rb, gb, bb};
    ClipEdge<true, RGB_FIELDS>(a, b, A, B);
}

void ClipEdgeFarShade(CLIP_VERTEX_IN a, CLIP_VERTEX_IN b, float ia, float ib) {
    ClipEdge<true, &CLIP_VERTEX::intensity>(a, b, &ia, &ib);
}
