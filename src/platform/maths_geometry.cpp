// The maths library: 2-D tests on integer points for the ground and the camera, and the clip of
// a segment to a rectangle.
//
// Differences of two 32-bit coordinates take 33 bits and their products 66, so the integer
// tests work in 128 bits: any pair of 32-bit points gives the exact answer.
#include "platform/maths.h"

using Wide = __int128;

// Not negative when (x, y) lies on a -> b or on the side the tests call inside.
static Wide GetEdgeSide(INT_POINT a, INT_POINT b, int32_t x, int32_t y) {
    const Wide px = Wide(x) - a.x, py = Wide(y) - a.y;
    const Wide ex = Wide(b.x) - a.x, ey = Wide(b.y) - a.y;
    return px * ey - py * ex;
}

static int IsPointInConvex(int32_t x, int32_t y, const INT_POINT* corners, int count) {
    for (int i = 0; i < count; i++)
        if (GetEdgeSide(corners[i], corners[(i + 1) % count], x, y) < 0) return 0;
    return 1;
}

int PointInTriangle(int32_t x, int32_t y, const INT_POINT* corners) { return IsPointInConvex(x, y, corners, 3); }

int PointInQuad(int32_t x, int32_t y, const INT_POINT* corners) { return IsPointInConvex(x, y, corners, 4); }

int PointInPolygon(int count, const FLOAT_POINT* points, float x, float y) {
    if (count < 3) return 0;
    const FLOAT_POINT* p = points;
    const float winding = (p[0].x - p[1].x) * (p[0].y - p[2].y) - (p[0].y - p[1].y) * (p[0].x - p[2].x);
    for (int i = 0; i < count; i++) {
        const FLOAT_POINT a = p[i], b = p[(i + 1) % count];
        const float side = (x - a.x) * (b.y - a.y) + (y - a.y) * (a.x - b.x);
        if (winding >= 0.0f ? side > 0.0f : side < 0.0f) return 0;
    }
    return 1;
}

// The cross product of b - a and p - a: its sign says which side of the line ab p lies on.
static Wide GetLineSide(INT_POINT a, INT_POINT b, INT_POINT p) {
    return (Wide(b.x) - a.x) * (Wide(p.y) - a.y) - (Wide(b.y) - a.y) * (Wide(p.x) - a.x);
}

static bool IsStrictlyOneSide(Wide first, Wide second) { return (first > 0 && second > 0) || (first < 0 && second < 0); }

// Half the (positive) denominator is added away from zero, so halves round away from zero.
static int32_t DivideRounded(Wide numerator, Wide denominator) {
    const Wide half = denominator / 2;
    return int32_t((numerator < 0 ? numerator - half : numerator + half) / denominator);
}

int IntersectSegments(INT_POINT p1, INT_POINT p2, INT_POINT p3, INT_POINT p4, int32_t* outX, int32_t* outY) {
    if (IsStrictlyOneSide(GetLineSide(p1, p2, p3), GetLineSide(p1, p2, p4))) return 0;
    if (IsStrictlyOneSide(GetLineSide(p3, p4, p1), GetLineSide(p3, p4, p2))) return 0;
    const Wide d1x = Wide(p2.x) - p1.x, d1y = Wide(p2.y) - p1.y;
    const Wide d2x = Wide(p4.x) - p3.x, d2y = Wide(p4.y) - p3.y;
    Wide denominator = d1x * d2y - d1y * d2x;
    if (denominator == 0) return 2;
    // The crossing is p1 + d1·t with t = along / denominator; the rounding is of the whole
    // coordinate, so p1 is folded into the numerators.
    Wide along = (Wide(p3.x) - p1.x) * d2y - (Wide(p3.y) - p1.y) * d2x;
    if (denominator < 0) {
        denominator = -denominator;
        along = -along;
    }
    *outX = DivideRounded(Wide(p1.x) * denominator + d1x * along, denominator);
    *outY = DivideRounded(Wide(p1.y) * denominator + d1y * along, denominator);
    return 1;
}

int ClipSegmentEdge(int64_t denominator, int64_t numerator, float* enter, float* leave) {
    if (denominator == 0) return numerator > 0 ? 0 : 1;
    const float t = float(numerator) / float(denominator);
    if (denominator > 0) {
        if (t > *leave) return 0;
        if (t > *enter) *enter = t;
    } else {
        if (t < *enter) return 0;
        if (t < *leave) *leave = t;
    }
    return 1;
}

static INT_POINT MoveAlong(INT_POINT p0, float t, int64_t dx, int64_t dy) {
    return {int32_t(p0.x + int64_t(ConvertInCurrentMode(t * float(dx)))),
            int32_t(p0.y + int64_t(ConvertInCurrentMode(t * float(dy))))};
}

int ClipSegmentToRect(const CLIP_RECT* rect, INT_POINT p0, INT_POINT p1, INT_POINT* start, INT_POINT* end) {
    const int64_t dx = int64_t(p1.x) - p0.x, dy = int64_t(p1.y) - p0.y;
    if (dx == 0 && dy == 0) return 0;
    float enter = 0.0f, leave = 1.0f;
    if (!ClipSegmentEdge(dx, int64_t(rect->xmin) - p0.x, &enter, &leave) ||
        !ClipSegmentEdge(-dx, int64_t(p0.x) - rect->xmax, &enter, &leave) ||
        !ClipSegmentEdge(dy, int64_t(rect->ymin) - p0.y, &enter, &leave) ||
        !ClipSegmentEdge(-dy, int64_t(p0.y) - rect->ymax, &enter, &leave))
        return 0;
    int moved = 0;
    if (leave < 1.0f) {
        *end = MoveAlong(p0, leave, dx, dy);
        moved = 1;
    }
    if (enter > 0.0f) {
        *start = MoveAlong(p0, enter, dx, dy);
        moved = 1;
    }
    return moved;
}
