// The rasterizer's geometry: triangle set-up and edge walking, clipping, lines, points and
// fills. Which pixels a triangle covers is decided exactly, in fixed point
// with 1/16 pixel, by the top-left rule; the attributes come from plane equations evaluated in
// double at the first pixel of each row and stepped in float along it.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "raster.h"
#include "spans.h"

namespace host::raster {
namespace {

// Fixed-point coordinates keep the edge arithmetic in 64 bits up to this distance off screen
// (see Edge); farther vertices are clipped away first.
constexpr double kGuardBand = 16777216.0;  // 2^24 pixels
// Rows and columns are at most this many, so that a row's coordinate stays small too.
constexpr int kLargestTarget = 32768;
constexpr int kSubPixels = 16;
constexpr int kAttributes = 8;

struct Point {
    int64_t x, y;  // 1/16 pixel
};

// floor(a / b) for b > 0. A 64-bit division costs tens of cycles, which small triangles
// feel, so the quotient is estimated in double and then corrected to the exact one.
int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = int64_t(std::floor(double(a) / double(b)));
    while (q * b > a) --q;
    while ((q + 1) * b <= a) ++q;
    return q;
}

// The first row (or column) whose centre lies at or after a fixed-point coordinate.
static_assert(kSubPixels == 1 << 4);
int64_t FirstCentreAtOrAfter(int64_t fixed) { return -((kSubPixels / 2 - fixed) >> 4); }

// Walks one edge from its upper to its lower end, row by row: x is the first column whose
// pixel centre lies at or to the right of the edge on the current row's centre line, that is
// ceil((edge x - 1/2) in pixels). A left edge starts its row's span there (a centre exactly on
// it is inside) and a right edge ends it there (exclusive): the top-left rule. The division is
// exact, so triangles sharing an edge never both draw, nor both miss, a pixel along it.
// With coordinates within the guard band (2^28 in fixed point) every product below stays under
// 2^59.
struct Edge {
    int64_t x, remainder, denominator, stepX, stepRemainder;

    Edge(Point top, Point bottom, int64_t row) {
        const int64_t dy = bottom.y - top.y, dx = bottom.x - top.x;
        denominator = kSubPixels * dy;
        const int64_t centre = kSubPixels * row + kSubPixels / 2;
        const int64_t numerator = (top.x - kSubPixels / 2) * dy + (centre - top.y) * dx + denominator - 1;
        x = FloorDiv(numerator, denominator);
        remainder = numerator - x * denominator;
        stepX = FloorDiv(kSubPixels * dx, denominator);
        stepRemainder = kSubPixels * dx - stepX * denominator;
    }

    void Step() {
        x += stepX;
        remainder += stepRemainder;
        if (remainder >= denominator) {
            ++x;
            remainder -= denominator;
        }
    }
};

void LoadAttributes(const Vertex& v, double* out) {
    out[0] = v.oow;
    out[1] = v.sow;
    out[2] = v.tow;
    out[3] = v.z;
    out[4] = v.r;
    out[5] = v.g;
    out[6] = v.b;
    out[7] = v.a;
}

Attributes ToAttributes(const double* in) {
    return {float(in[0]), float(in[1]), float(in[2]), float(in[3]),
            float(in[4]), float(in[5]), float(in[6]), float(in[7])};
}

// A run of one 16-bit value, four at a time: the plain loop is written pixel by pixel.
void FillPixels(uint16_t* to, size_t count, uint16_t value) {
    if ((value >> 8) == (value & 0xff)) {
        std::memset(to, value & 0xff, count * sizeof(uint16_t));
        return;
    }
    const uint64_t four = uint64_t(value) * 0x0001000100010001ull;
    size_t i = 0;
    for (; i + 4 <= count; i += 4) std::memcpy(to + i, &four, sizeof four);
    for (; i < count; ++i) to[i] = value;
}

bool IsFinitePosition(const Vertex& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

bool InsideGuardBand(const Vertex& v) { return std::fabs(v.x) <= kGuardBand && std::fabs(v.y) <= kGuardBand; }

Rect EffectiveClip(const Target& target, const State& state) {
    Rect clip = state.clip;
    clip.x0 = std::max(clip.x0, 0);
    clip.y0 = std::max(clip.y0, 0);
    clip.x1 = std::min(clip.x1, target.width);
    clip.y1 = std::min(clip.y1, target.height);
    return clip;
}

bool IsUsable(const Target& target) {
    return target.colour && target.width > 0 && target.height > 0 && target.width <= kLargestTarget &&
           target.height <= kLargestTarget && target.stride >= target.width;
}

bool IsCulled(Cull cull, const Vertex& a, const Vertex& b, const Vertex& c) {
    if (cull == Cull::None) return false;
    const double area = (double(b.x) - a.x) * (double(c.y) - a.y) - (double(c.x) - a.x) * (double(b.y) - a.y);
    return cull == Cull::Negative ? area < 0.0 : area > 0.0;
}

// The least depth a less (or less-or-equal) test can see from a triangle anywhere, or -1 when
// the coarse test does not apply. The bound allows for the float steps along a row (at most
// 2^15 of them, each off by half a unit in the last place of values no larger than the
// vertices' and the step): 2^-8 of the largest value is ample.
int LeastDepth(const Target& target, const Pipeline& pipeline, const Rows& rows, const double (*values)[kAttributes],
               const double* ddx) {
    const State& state = pipeline.state;
    if (!rows.coarse || !target.depth || !pipeline.depthTest) return -1;
    if (state.depthTest != Compare::Less && state.depthTest != Compare::LessEqual) return -1;
    const int k = state.depth == DepthSource::W ? 0 : 3;
    double most = -HUGE_VAL, least = HUGE_VAL, largest = std::fabs(ddx[k]);
    for (int i = 0; i < 3; ++i) {
        most = std::max(most, values[i][k]);
        least = std::min(least, values[i][k]);
        largest = std::max(largest, std::fabs(values[i][k]));
    }
    // Values or steps near the float range could overflow to infinities and NaN along a row,
    // which the bound does not cover.
    if (!(largest < 1e30)) return -1;
    const double margin = std::ldexp(largest, -8);
    double z;
    if (state.depth == DepthSource::W) {
        // The largest oow, rounded up to a float, gives the smallest w and so the least depth.
        const double bound = std::max(most + margin + 1e-30, double(kSmallestOow));
        float oow = float(bound);
        if (double(oow) < bound) oow = std::nextafter(oow, HUGE_VALF);
        z = WDepth(1.0f / oow);
    } else {
        z = std::floor(std::clamp(least - margin - 1.0, 0.0, 65535.0));
    }
    return int(std::clamp(z + state.depthBias, 0.0, 65535.0));
}

// A triangle whose vertices all lie within the guard band.
void RasterizeTriangle(const Target& target, const Pipeline& pipeline, const Rect& clip, const Rows& rows,
                       const Vertex& a, const Vertex& b, const Vertex& c, Counters& counters) {
    const Vertex* v[3] = {&a, &b, &c};
    Point p[3];
    for (int i = 0; i < 3; ++i)
        p[i] = {int64_t(std::nearbyint(double(v[i]->x) * kSubPixels)),
                int64_t(std::nearbyint(double(v[i]->y) * kSubPixels))};
    // Top to bottom.
    if (p[1].y < p[0].y) std::swap(p[0], p[1]), std::swap(v[0], v[1]);
    if (p[2].y < p[1].y) std::swap(p[1], p[2]), std::swap(v[1], v[2]);
    if (p[1].y < p[0].y) std::swap(p[0], p[1]), std::swap(v[0], v[1]);

    const int64_t cross = (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[2].x - p[0].x) * (p[1].y - p[0].y);
    if (cross == 0) return;
    const bool middleOnLeft = cross < 0;

    const int64_t rowTop = std::max<int64_t>(FirstCentreAtOrAfter(p[0].y), std::max(clip.y0, rows.low));
    const int64_t rowMiddle = FirstCentreAtOrAfter(p[1].y);
    const int64_t rowEnd = std::min<int64_t>(FirstCentreAtOrAfter(p[2].y), std::min(clip.y1, rows.high));
    if (rowTop >= rowEnd) return;

    // Plane equations of the attributes, relative to the top vertex.
    double values[3][kAttributes];
    for (int i = 0; i < 3; ++i) LoadAttributes(*v[i], values[i]);
    const double x0 = double(p[0].x) / kSubPixels, y0 = double(p[0].y) / kSubPixels;
    const double d1x = double(p[1].x - p[0].x) / kSubPixels, d1y = double(p[1].y - p[0].y) / kSubPixels;
    const double d2x = double(p[2].x - p[0].x) / kSubPixels, d2y = double(p[2].y - p[0].y) / kSubPixels;
    const double inverseArea = 1.0 / (d1x * d2y - d2x * d1y);
    double ddx[kAttributes], ddy[kAttributes];
    for (int k = 0; k < kAttributes; ++k) {
        const double da1 = values[1][k] - values[0][k], da2 = values[2][k] - values[0][k];
        ddx[k] = (da1 * d2y - da2 * d1y) * inverseArea;
        ddy[k] = (da2 * d1x - da1 * d2x) * inverseArea;
    }
    const Attributes step = ToAttributes(ddx);
    const int zLeast = LeastDepth(target, pipeline, rows, values, ddx);
    if (zLeast >= 0 && !rows.coarse->Covers(target)) rows.coarse->Reset(target, rows.low, rows.high);
    const bool orEqual = pipeline.state.depthTest == Compare::LessEqual;
    const bool marksDepth = rows.coarse && target.depth && pipeline.depthWrite;
    // Under a less (or less-or-equal) test the triangle only lowers depth, so the bounds stay
    // true; the tiles it wrote may be tightened once it is done.
    int64_t markedStart = INT64_MAX, markedEnd = INT64_MIN;

    Edge longEdge(p[0], p[2], rowTop);
    const auto drawRows = [&](Edge& shortEdge, int64_t from, int64_t to) {
        for (int64_t row = from; row < to; ++row, longEdge.Step(), shortEdge.Step()) {
            const Edge& left = middleOnLeft ? shortEdge : longEdge;
            const Edge& right = middleOnLeft ? longEdge : shortEdge;
            const int64_t start = std::max<int64_t>(left.x, clip.x0);
            int64_t end = std::min<int64_t>(right.x, clip.x1);
            if (start >= end) continue;
            // Where the coarse depth shows that every pixel fails, nothing is drawn.
            if (zLeast >= 0) {
                const int64_t visible = rows.coarse->VisibleEnd(int(start), int(end), zLeast, orEqual);
                counters.pixelsIn += uint32_t(end - visible);
                counters.depthFailed += uint32_t(end - visible);
                end = visible;
                if (start >= end) continue;
            }
            if (marksDepth && zLeast >= 0) {
                markedStart = std::min(markedStart, start);
                markedEnd = std::max(markedEnd, end);
            } else if (marksDepth) {
                rows.coarse->MarkWritten(int(start), int(end));
            }
            const double cx = double(start) + 0.5 - x0, cy = double(row) + 0.5 - y0;
            double at[kAttributes];
            for (int k = 0; k < kAttributes; ++k) at[k] = values[0][k] + ddx[k] * cx + ddy[k] * cy;
            const size_t offset = size_t(row) * size_t(target.stride) + size_t(start);
            pipeline.span(pipeline, target.colour + offset, target.depth ? target.depth + offset : nullptr,
                          int(end - start), ToAttributes(at), step, counters);
        }
    };
    if (rowTop < rowMiddle) {
        Edge upper(p[0], p[1], rowTop);
        drawRows(upper, rowTop, std::min(rowMiddle, rowEnd));
    }
    const int64_t lowerStart = std::max(rowMiddle, rowTop);
    if (lowerStart < rowEnd) {
        Edge lower(p[1], p[2], lowerStart);
        drawRows(lower, lowerStart, rowEnd);
    }
    if (markedStart < markedEnd) rows.coarse->MarkLowered(int(markedStart), int(markedEnd));
}

// A vertex of a polygon being clipped: position and attributes in double.
struct ClipVertex {
    double x, y;
    double values[kAttributes];
};

ClipVertex ToClipVertex(const Vertex& v) {
    ClipVertex out{v.x, v.y, {}};
    LoadAttributes(v, out.values);
    return out;
}

Vertex ToVertex(const ClipVertex& v) {
    return {float(v.x),         float(v.y),         float(v.values[3]), float(v.values[0]), float(v.values[4]),
            float(v.values[5]), float(v.values[6]), float(v.values[7]), float(v.values[1]), float(v.values[2])};
}

// One Sutherland-Hodgman pass against axis (0 x, 1 y) >= bound (or <= when upper). The new
// point is found from the inside vertex, so that a vertex at 1e30 does not swamp it, and lands
// exactly on the bound.
int ClipPolygon(const ClipVertex* in, int count, ClipVertex* out, int axis, double bound, bool upper) {
    const auto coordinate = [axis](const ClipVertex& v) { return axis == 0 ? v.x : v.y; };
    const auto inside = [&](const ClipVertex& v) { return upper ? coordinate(v) <= bound : coordinate(v) >= bound; };
    int produced = 0;
    for (int i = 0; i < count; ++i) {
        const ClipVertex& current = in[i];
        const ClipVertex& next = in[(i + 1) % count];
        const bool currentInside = inside(current), nextInside = inside(next);
        if (currentInside) out[produced++] = current;
        if (currentInside == nextInside) continue;
        const ClipVertex& from = currentInside ? current : next;
        const ClipVertex& to = currentInside ? next : current;
        const double t = (bound - coordinate(from)) / (coordinate(to) - coordinate(from));
        ClipVertex& made = out[produced++];
        made.x = from.x + t * (to.x - from.x);
        made.y = from.y + t * (to.y - from.y);
        (axis == 0 ? made.x : made.y) = bound;
        for (int k = 0; k < kAttributes; ++k) made.values[k] = from.values[k] + t * (to.values[k] - from.values[k]);
    }
    return produced;
}

// A triangle reaching beyond the guard band: clipped to the clip rectangle (screen-space
// clipping is exact for attributes that are linear in screen space, as all of ours are), then
// drawn as a fan.
void ClipAndRasterize(const Target& target, const Pipeline& pipeline, const Rect& clip, const Rows& rows,
                      const Vertex& a, const Vertex& b, const Vertex& c, Counters& counters) {
    // Each of the four passes adds at most one vertex.
    ClipVertex first[8], second[8];
    first[0] = ToClipVertex(a);
    first[1] = ToClipVertex(b);
    first[2] = ToClipVertex(c);
    int count = 3;
    count = ClipPolygon(first, count, second, 0, clip.x0, false);
    count = ClipPolygon(second, count, first, 0, clip.x1, true);
    count = ClipPolygon(first, count, second, 1, clip.y0, false);
    count = ClipPolygon(second, count, first, 1, clip.y1, true);
    if (count < 3) return;
    const Vertex pivot = ToVertex(first[0]);
    for (int i = 1; i + 1 < count; ++i)
        RasterizeTriangle(target, pipeline, clip, rows, pivot, ToVertex(first[i]), ToVertex(first[i + 1]), counters);
}

}  // namespace

[[gnu::noinline]] void DrawTriangleRows(const Target& target, const Pipeline& pipeline, const Rows& rows,
                                        const Vertex& a, const Vertex& b, const Vertex& c, Counters& counters) {
    if (!pipeline.span || !IsUsable(target)) return;
    if (!IsFinitePosition(a) || !IsFinitePosition(b) || !IsFinitePosition(c)) return;
    if (IsCulled(pipeline.state.cull, a, b, c)) return;
    const Rect clip = EffectiveClip(target, pipeline.state);
    if (clip.x0 >= clip.x1 || clip.y0 >= clip.y1) return;
    if (InsideGuardBand(a) && InsideGuardBand(b) && InsideGuardBand(c))
        RasterizeTriangle(target, pipeline, clip, rows, a, b, c, counters);
    else
        ClipAndRasterize(target, pipeline, clip, rows, a, b, c, counters);
}

namespace {

void DrawPixel(const Target& target, const Pipeline& pipeline, int x, int y, const double* values,
               Counters& counters) {
    const size_t offset = size_t(y) * size_t(target.stride) + size_t(x);
    const Attributes zero{};
    pipeline.span(pipeline, target.colour + offset, target.depth ? target.depth + offset : nullptr, 1,
                  ToAttributes(values), zero, counters);
}

}  // namespace

[[gnu::noinline]] void DrawLineRows(const Target& target, const Pipeline& pipeline, const Rows& rows, const Vertex& a,
                                    const Vertex& b, Counters& counters) {
    if (!pipeline.span || !IsUsable(target)) return;
    if (!IsFinitePosition(a) || !IsFinitePosition(b)) return;
    const Rect clip = EffectiveClip(target, pipeline.state);
    if (clip.x0 >= clip.x1 || clip.y0 >= clip.y1) return;
    const bool xMajor = std::fabs(double(b.x) - a.x) >= std::fabs(double(b.y) - a.y);
    // Along the major axis from the lower end.
    const double aMajor = xMajor ? a.x : a.y, bMajor = xMajor ? b.x : b.y;
    const Vertex& from = aMajor <= bMajor ? a : b;
    const Vertex& to = aMajor <= bMajor ? b : a;
    const double major0 = xMajor ? from.x : from.y, major1 = xMajor ? to.x : to.y;
    const double minor0 = xMajor ? from.y : from.x, minor1 = xMajor ? to.y : to.x;
    const double length = major1 - major0;
    if (length <= 0.0) return;
    const int majorLow = xMajor ? clip.x0 : clip.y0, majorHigh = xMajor ? clip.x1 : clip.y1;
    const int minorLow = xMajor ? clip.y0 : clip.x0, minorHigh = xMajor ? clip.y1 : clip.x1;
    const int first = int(std::clamp(std::ceil(major0 - 0.5), double(majorLow), double(majorHigh)));
    const int last = int(std::clamp(std::ceil(major1 - 0.5), double(majorLow), double(majorHigh)));
    double start[kAttributes], end[kAttributes], at[kAttributes];
    LoadAttributes(from, start);
    LoadAttributes(to, end);
    for (int major = first; major < last; ++major) {
        const double t = (major + 0.5 - major0) / length;
        const double minor = std::floor(minor0 + t * (minor1 - minor0));
        if (!(minor >= minorLow && minor < minorHigh)) continue;
        for (int k = 0; k < kAttributes; ++k) at[k] = start[k] + t * (end[k] - start[k]);
        const int row = xMajor ? int(minor) : major;
        if (row < rows.low || row >= rows.high) continue;
        if (xMajor)
            DrawPixel(target, pipeline, major, int(minor), at, counters);
        else
            DrawPixel(target, pipeline, int(minor), major, at, counters);
    }
}

[[gnu::noinline]] void DrawPointRows(const Target& target, const Pipeline& pipeline, const Rows& rows, const Vertex& v,
                                     Counters& counters) {
    if (!pipeline.span || !IsUsable(target) || !IsFinitePosition(v)) return;
    const Rect clip = EffectiveClip(target, pipeline.state);
    const double x = std::floor(double(v.x)), y = std::floor(double(v.y));
    if (!(x >= clip.x0 && x < clip.x1 && y >= clip.y0 && y < clip.y1)) return;
    if (!(y >= rows.low && y < rows.high)) return;
    double values[kAttributes];
    LoadAttributes(v, values);
    DrawPixel(target, pipeline, int(x), int(y), values, counters);
}

void DrawTriangle(const Target& target, const Pipeline& pipeline, const Vertex& a, const Vertex& b, const Vertex& c,
                  Counters* counters) {
    StandardFloatMode mode;
    Counters ignored;
    DrawTriangleRows(target, pipeline, kAllRows, a, b, c, counters ? *counters : ignored);
}

void DrawLine(const Target& target, const Pipeline& pipeline, const Vertex& a, const Vertex& b, Counters* counters) {
    StandardFloatMode mode;
    Counters ignored;
    DrawLineRows(target, pipeline, kAllRows, a, b, counters ? *counters : ignored);
}

void DrawPoint(const Target& target, const Pipeline& pipeline, const Vertex& v, Counters* counters) {
    StandardFloatMode mode;
    Counters ignored;
    DrawPointRows(target, pipeline, kAllRows, v, counters ? *counters : ignored);
}

void Fill(const Target& target, Rect rect, uint16_t colour, uint16_t depth, bool writeColour, bool writeDepth) {
    FillRows(target, kAllRows, rect, colour, depth, writeColour, writeDepth);
}

void FillRows(const Target& target, const Rows& rows, Rect rect, uint16_t colour, uint16_t depth, bool writeColour,
              bool writeDepth) {
    if (!IsUsable(target)) return;
    rect.x0 = std::max(rect.x0, 0);
    rect.y0 = std::max({rect.y0, 0, rows.low});
    rect.x1 = std::min(rect.x1, target.width);
    rect.y1 = std::min({rect.y1, target.height, rows.high});
    if (rect.x0 >= rect.x1 || rect.y0 >= rect.y1) return;
    const size_t width = size_t(rect.x1 - rect.x0);
    for (int y = rect.y0; y < rect.y1; ++y) {
        const size_t offset = size_t(y) * size_t(target.stride) + size_t(rect.x0);
        if (writeColour) FillPixels(target.colour + offset, width, colour);
        if (writeDepth && target.depth) FillPixels(target.depth + offset, width, depth);
    }
}

uint16_t DepthOfW(float w) { return uint16_t(WDepth(w)); }

float FogTableW(int index) {
    if (index < 0) index = 0;
    if (index >= kFogTableSize) index = kFogTableSize - 1;
    return std::ldexp(1.0f + float(index & 3) / 4.0f, 3 + (index >> 2));
}

}  // namespace host::raster
