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

// A window of rows, low <= y < high, that drawing is held to besides its clip rectangle; the
// rows inside it get the very bytes they get without it.
struct Rows {
    int low, high;
};
constexpr Rows kAllRows = {INT_MIN, INT_MAX};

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
