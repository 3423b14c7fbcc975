// Between the rasterizer's geometry and its pixel loops.
#pragma once

#include <bit>
#include <cstdint>

#include "raster.h"

// The pixel loops are fast only when their small helpers fold into them, which the
// compiler's own judgement at -O2 does not always do.
#define RASTER_INLINE [[gnu::always_inline]] inline

namespace host::raster {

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
