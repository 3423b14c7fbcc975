// Between the rasterizer's geometry and its pixel loops.
#pragma once

#include <bit>
#include <climits>
#include <cstdint>

#include "raster.h"

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

// The pixel loops are fast only when their small helpers fold into them, which the
// compiler's own judgement at -O2 does not always do.
#define RASTER_INLINE [[gnu::always_inline]] inline

namespace host::raster {

// The game runs with rounding toward zero; every result here must not depend on that, so the
// drawing entry points (and every band of queued drawing) switch to the standard mode (round
// to nearest, no flush to zero) for the duration of the call and back. The work itself is in functions that are never inlined,
// so that no arithmetic is moved across the switch.
class StandardFloatMode {
public:
#if defined(__SSE__)
    StandardFloatMode() : saved_(_mm_getcsr()) {
        constexpr unsigned kRounding = 0x6000, kFlushToZero = 0x8000, kDenormalsAreZero = 0x0040;
        const unsigned wanted = saved_ & ~(kRounding | kFlushToZero | kDenormalsAreZero);
        changed_ = wanted != saved_;
        if (changed_) _mm_setcsr(wanted);
    }
    ~StandardFloatMode() {
        if (changed_) _mm_setcsr(saved_);
    }

private:
    unsigned saved_;
    bool changed_;
#endif
};

// The coarse depth of a band of rows: for each tile of it (the band's rows, kTileColumns
// columns) a bound that no stored depth in the tile exceeds, so that a row of a triangle that
// cannot pass a less (or less-or-equal) test anywhere in a run of tiles is not drawn there at
// all. Drawing under such a test only lowers depth, which leaves the bound true but perhaps
// loose; any other depth write makes it 0xffff. A loose bound is found again from the buffer
// when it alone would let a row be drawn.
constexpr int kTileColumns = 16;
constexpr int kMostTiles = 32768 / kTileColumns;

struct CoarseDepth {
    const uint16_t* depth = nullptr;  // the buffer the bounds are of
    int stride = 0, width = 0;
    int rowLow = 0, rowHigh = 0;  // the band's rows within the buffer
    uint16_t bound[kMostTiles];
    bool loose[kMostTiles];

    void Reset(const Target& target, int low, int high) {
        depth = target.depth;
        stride = target.stride;
        width = target.width;
        rowLow = low < 0 ? 0 : low;
        rowHigh = high < target.height ? high : target.height;
        const int tiles = (width + kTileColumns - 1) / kTileColumns;
        for (int t = 0; t < tiles; ++t) bound[t] = 0xffff, loose[t] = true;
    }
    bool Covers(const Target& target) const {
        return depth == target.depth && stride == target.stride && width == target.width;
    }
    uint16_t Tighten(int tile) {
        if (loose[tile]) {
            const int x0 = tile * kTileColumns, x1 = x0 + kTileColumns < width ? x0 + kTileColumns : width;
            uint16_t most = 0;
            if (x1 - x0 == kTileColumns) {
                uint16_t lanes[kTileColumns] = {};
                for (int y = rowLow; y < rowHigh; ++y) {
                    const uint16_t* row = depth + size_t(y) * size_t(stride) + x0;
                    for (int x = 0; x < kTileColumns; ++x) lanes[x] = row[x] > lanes[x] ? row[x] : lanes[x];
                }
                for (uint16_t lane : lanes) most = lane > most ? lane : most;
            } else {
                for (int y = rowLow; y < rowHigh; ++y) {
                    const uint16_t* row = depth + size_t(y) * size_t(stride);
                    for (int x = x0; x < x1; ++x) most = row[x] > most ? row[x] : most;
                }
            }
            bound[tile] = most;
            loose[tile] = false;
        }
        return bound[tile];
    }
    // Where in columns [start, end) a depth of at least zLeast may pass the test: the end of
    // the last tile that may (start when none may).
    int VisibleEnd(int start, int end, int zLeast, bool orEqual) {
        const auto mayPass = [&](int bound) { return orEqual ? zLeast <= bound : zLeast < bound; };
        for (int tile = (end - 1) / kTileColumns; tile >= start / kTileColumns; --tile) {
            if (mayPass(bound[tile]) && mayPass(Tighten(tile))) {
                const int tileEnd = (tile + 1) * kTileColumns;
                return tileEnd < end ? tileEnd : end;
            }
        }
        return start;
    }
    // Depth lowered in columns [start, end).
    void MarkLowered(int start, int end) {
        for (int tile = start / kTileColumns; tile <= (end - 1) / kTileColumns; ++tile) loose[tile] = true;
    }
    // Depth written in any way.
    void MarkWritten(int start, int end) {
        for (int tile = start / kTileColumns; tile <= (end - 1) / kTileColumns; ++tile)
            bound[tile] = 0xffff, loose[tile] = true;
    }
    void MarkAllWritten() { MarkWritten(0, width); }
};

// A window of rows, low <= y < high, that drawing is held to besides its clip rectangle; the
// rows inside it get the very bytes they get without it. A band's window brings its coarse
// depth.
struct Rows {
    int low, high;
    CoarseDepth* coarse = nullptr;
};
constexpr Rows kAllRows = {INT_MIN, INT_MAX, nullptr};

// The drawing entry points held to a window of rows, in the standard floating-point mode.
void DrawTriangleRows(const Target& target, const Pipeline& pipeline, const Rows& rows, const Vertex& a,
                      const Vertex& b, const Vertex& c, Counters& counters);
void DrawLineRows(const Target& target, const Pipeline& pipeline, const Rows& rows, const Vertex& a, const Vertex& b,
                  Counters& counters);
void DrawPointRows(const Target& target, const Pipeline& pipeline, const Rows& rows, const Vertex& v,
                   Counters& counters);
void FillRows(const Target& target, const Rows& rows, Rect rect, uint16_t colour, uint16_t depth, bool writeColour,
              bool writeDepth);

enum class Sampling : uint8_t { None, Palette8, Palette8Bilinear, Argb1555, Argb1555Bilinear };
enum class ColourPath : uint8_t { Iterated, Texture, Modulate, General };
enum class BlendPath : uint8_t { Replace, Add, Translucent, General };

// Loops that take eight pixels at a time for the states drawn most, through SSE2 or AVX2, with
// the very bits of the pixel-by-pixel loops; null for a state they do not cover. The state's
// own pixel-by-pixel loop (pipeline.scalarSpan) draws a row that has no depth buffer to test.
SpanFunction ChooseSse2Span(const Pipeline& pipeline, Sampling sampling, ColourPath colour, BlendPath blend);
SpanFunction ChooseAvx2Span(const Pipeline& pipeline, Sampling sampling, ColourPath colour, BlendPath blend);

// The smallest oow a pixel divides by: w stays finite, and a non-positive or NaN oow (which
// only rounding at a vertex with an oow near zero can give) reads as the farthest depth.
constexpr float kSmallestOow = 1e-30f;

// w in [1, 65536) keeps its exponent (0..15) and the top 12 bits of its mantissa; that is
// the float's own bit pattern shifted, less the exponent bias.
RASTER_INLINE int WDepth(float w) {
    if (w < 1.0f) return 0;
    if (!(w < 65536.0f)) return 0xffff;
    return int(std::bit_cast<uint32_t>(w) >> 11) - (127 << 12);
}

// table has kFogTableSize + 1 entries, the last repeating the one before, so that the
// interpolation may always read the entry after. Index bits come from w's exponent and the
// top two bits of its mantissa; the next eight bits weigh the two entries.
RASTER_INLINE int FogAmount(const uint8_t* table, float w) {
    if (!(w >= 8.0f)) return table[0];
    const uint32_t bits = std::bit_cast<uint32_t>(w);
    const int index = ((int(bits >> 23) - 127 - 3) << 2) | int((bits >> 21) & 3);
    if (index >= kFogTableSize - 1) return table[kFogTableSize - 1];
    const int weight = int((bits >> 13) & 0xff);
    return (table[index] * (256 - weight) + table[index + 1] * weight) >> 8;
}

}  // namespace host::raster
