// The pixel loops, one row of a primitive at a time, and the preparation of a state for them.
// The loops are specialised at compile time for the sampling, the colour combine, fog and the
// blend, which decide most of the cost; what is left is chosen by index or by a branch that
// goes the same way for the whole row. Channels are 8-bit integers throughout; a factor f of
// 0..255 scales by (f + f / 128) / 256, so that 255 is exactly one.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <utility>

#include "spans.h"

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace host::raster {
namespace {


// The number of BlendPath values. They must run from 0 to 3, because TableIndex adds them to an
// index and SpanAt casts the remainder back.
constexpr int kBlendPaths = 4;

// A colour in plain ints, so that differences may go negative and sums pass 255 before they are
// clamped.
struct Pixel {
    int v[4];  // r, g, b, a
};

// Maps 0..255 to 0..256 so that a multiplication can end in a shift by 8: 127 stays 127, 128
// becomes 129 and 255 becomes 256.
RASTER_INLINE int Scale(int f) { return f + (f >> 7); }

// NaN gives the lower bound. The compiler writes branches for the portable form.
RASTER_INLINE float Clamp(float x, float low, float high) {
#if defined(__SSE__)
    // maxss returns its second operand when either is NaN, so x has to come first and low second;
    // swapped, a NaN would pass through to the integer conversion.
    return _mm_cvtss_f32(_mm_min_ss(_mm_max_ss(_mm_set_ss(x), _mm_set_ss(low)), _mm_set_ss(high)));
#else
    // The comparison is false for NaN, which then takes low, as in the SSE form.
    x = x > low ? x : low;
    return x < high ? x : high;
#endif
}

// Clamps before converting, because turning an out-of-range float into an int is undefined. The
// fraction is dropped: 254.9 gives 254.
RASTER_INLINE int ToChannel(float x) { return int(Clamp(x, 0.0f, 255.0f)); }

RASTER_INLINE int ToDepth(float z) { return int(Clamp(z, 0.0f, 65535.0f)); }

RASTER_INLINE int Clamp255(int x) { return x < 0 ? 0 : (x > 255 ? 255 : x); }

// The new pixel's value stands on the left and the reference on the right: for depth that is the
// stored value, for alpha the state's constant.
RASTER_INLINE bool Passes(Compare compare, int value, int reference) {
    switch (compare) {
    case Compare::Never: return false;
    case Compare::Less: return value < reference;
    case Compare::Equal: return value == reference;
    case Compare::LessEqual: return value <= reference;
    case Compare::Greater: return value > reference;
    case Compare::NotEqual: return value != reference;
    case Compare::GreaterEqual: return value >= reference;
    case Compare::Always: return true;
    }
    return true;
}

// The entry's top byte is ignored, so palette textures are opaque.
RASTER_INLINE Pixel FromPalette(uint32_t entry) {
    return {{int((entry >> 16) & 0xff), int((entry >> 8) & 0xff), int(entry & 0xff), 255}};
}

// Repeats the high bits in the low ones so that the ends of the range are exact: 31 becomes 248 |
// 7 = 255, and 16 becomes 128 | 4 = 132. Expand6 does the same with 63 and 255.
RASTER_INLINE int Expand5(unsigned x) { return int((x << 3) | (x >> 2)); }
RASTER_INLINE int Expand6(unsigned x) { return int((x << 2) | (x >> 4)); }

RASTER_INLINE Pixel From1555(unsigned word) {
    return {{Expand5((word >> 10) & 31), Expand5((word >> 5) & 31), Expand5(word & 31), (word & 0x8000) ? 255 : 0}};
}

template <Sampling S>
RASTER_INLINE Pixel Fetch(const Pipeline& p, int index) {
    if constexpr (S == Sampling::Palette8 || S == Sampling::Palette8Bilinear) {
        return FromPalette(p.palette[p.texels[index]]);
    } else {
        // The index counts texels of two bytes. Joining them by hand fixes the byte order as
        // little-endian and asks no alignment of the texture memory.
        const uint8_t* texel = p.texels + 2 * index;
        return From1555(unsigned(texel[0]) | (unsigned(texel[1]) << 8));
    }
}

// The weight runs from 0 to 255, so b is approached but not reached, while equal inputs come out
// unchanged: (a * 256) >> 8 = a.
RASTER_INLINE int Lerp(int a, int b, int weight) { return (a * (256 - weight) + b * weight) >> 8; }

// Texel coordinates in 1/256 texel, clamped first so that the conversion cannot overflow
// (NaN gives the lower bound).
RASTER_INLINE int ToSubTexel(float x) {
    // Exact as a float and well inside an int, which leaves room for the half-texel shift in
    // Sample.
    constexpr float kLimit = 1073741824.0f;  // 2^30
    return int(Clamp(x * 256.0f, -kLimit, kLimit));
}

// Returns the texel at one pixel. s and t arrive divided by depth, as they must be to step
// linearly across a row, and multiplying by w undoes that. Without a texture it gives opaque
// white, which leaves a modulated colour as it was.
template <Sampling S>
RASTER_INLINE Pixel Sample(const Pipeline& p, float s, float t, float w) {
    if constexpr (S == Sampling::None) {
        return {{255, 255, 255, 255}};
    } else {
        // Eight fraction bits: a coordinate of 10.5 becomes 2688, and 2688 >> 8 is texel 10.
        int u = ToSubTexel(s * w);
        int v = ToSubTexel(t * w);
        if constexpr (S == Sampling::Palette8 || S == Sampling::Argb1555) {
            return Fetch<S>(p, (((v >> 8) & p.heightMask) << p.widthLog2) | ((u >> 8) & p.widthMask));
        } else {
            // Texel centres are at +0.5.
            u -= 128;
            v -= 128;
            // The masks repeat the texture, for negative coordinates too: column -1 in a width of
            // 8 is -1 & 7 = 7. Masking u0 + 1 again makes the last column blend with the first. At
            // coordinate 10.5, u is now 2560, so u0 is 10 with weight 0 and that texel is returned
            // unmixed.
            const int u0 = (u >> 8) & p.widthMask, u1 = (u0 + 1) & p.widthMask;
            const int row0 = ((v >> 8) & p.heightMask) << p.widthLog2;
            const int row1 = (((v >> 8) + 1) & p.heightMask) << p.widthLog2;
            // The low bits are the distance from the left and upper texel even below zero: -64 is
            // column -1 with weight 192, that is -1 + 0.75.
            const int fu = u & 0xff, fv = v & 0xff;
            const Pixel a = Fetch<S>(p, row0 | u0), b = Fetch<S>(p, row0 | u1);
            const Pixel c = Fetch<S>(p, row1 | u0), d = Fetch<S>(p, row1 | u1);
            Pixel out;
#pragma GCC unroll 4
            for (int i = 0; i < 4; ++i) out.v[i] = Lerp(Lerp(a.v[i], b.v[i], fu), Lerp(c.v[i], d.v[i], fu), fv);
            return out;
        }
    }
}

// Computes (other - local) * factor + add for one channel, with the terms chosen by the indices
// and masks from Decode, so that one piece of code serves the combine functions without branching
// on them.
RASTER_INLINE int CombineChannel(const CombineUnit& unit, int channel, const Pixel* const inputs[3]) {
    const Pixel& local = *inputs[unit.local];
    const Pixel& other = *inputs[unit.other];
    // The order is the numbering Decode uses for unit.factor. Entry 0 doubles as the factor one
    // when factorFlip is 255, and the last entry is the texture's alpha whatever local and other
    // are.
    const int factors[5] = {0, local.v[channel], other.v[3], local.v[3], inputs[1]->v[3]};
    const int adds[3] = {0, local.v[channel], local.v[3]};
    // For values of 0..255, XOR with 255 is 255 - f, which gives the "one minus" factors.
    const int f = factors[unit.factor] ^ unit.factorFlip;
    // A mask of -1 keeps the term and 0 drops it. The difference may be negative.
    const int base = (other.v[channel] & unit.otherMask) - (local.v[channel] & unit.localMask);
    // With other 200, local 100, factor 128 and local added back: 100 * 129 + 128 = 13028, shifted
    // to 50, plus 100 is 150. The clamp has to come before the flip, since XOR with 255 inverts
    // only values already in 0..255.
    return Clamp255(((base * Scale(f) + 128) >> 8) + adds[unit.add]) ^ unit.resultFlip;
}

// Gives a weight of 0..256. "One minus source alpha" is base 256 with sign -1, so a scaled alpha
// of 256 leaves exactly 0.
RASTER_INLINE int Weigh(const BlendTerm& term, const int values[4]) {
    return term.base + term.sign * values[term.value];
}

RASTER_INLINE Pixel Unpack565(uint16_t pixel) {
    return {{Expand5(pixel >> 11), Expand6((pixel >> 5) & 63), Expand5(pixel & 31), 255}};
}

RASTER_INLINE void Advance(Attributes& at, const Attributes& step) {
    at.oow += step.oow;
    at.sow += step.sow;
    at.tow += step.tow;
    at.z += step.z;
    at.r += step.r;
    at.g += step.g;
    at.b += step.b;
    at.a += step.a;
}

// Draws one row of count pixels; colour and depth point at its first pixel, and depth may be null.
// A pixel goes through depth test, sampling, colour and alpha combine, alpha test, fog and blend,
// then the writes. Both tests leave through continue, which still runs Advance, so the attributes
// keep pace with i.
template <Sampling S, ColourPath C, bool Fog, BlendPath B>
void Span(const Pipeline& p, uint16_t* colour, uint16_t* depth, int count, Attributes at, const Attributes& step,
          Counters& counters) {
    const State& state = p.state;
    const Pixel constant{{p.constant[0], p.constant[1], p.constant[2], p.constant[3]}};
    const bool depthTest = p.depthTest && depth;
    const bool depthWrite = p.depthWrite && depth;
    const bool alphaTest = state.alphaTest != Compare::Always;
    uint32_t depthFailed = 0, alphaFailed = 0, written = 0;

    for (int i = 0; i < count; ++i, Advance(at, step)) {
        float w = 0.0f;
        // The lower bound keeps the division away from zero and negative values, and a NaN fails
        // the comparison and takes the bound too.
        if (p.needsW) w = 1.0f / (at.oow > kSmallestOow ? at.oow : kSmallestOow);

        int z = 0;
        if (depthTest || depthWrite) {
            z = state.depth == DepthSource::W ? WDepth(w) : ToDepth(at.z);
            z += state.depthBias;
            // Clamped again because the bias can leave the 16-bit range: 65530 + 10 becomes 65535
            // and does not wrap round to 4.
            z = z < 0 ? 0 : (z > 0xffff ? 0xffff : z);
            if (depthTest && !Passes(state.depthTest, z, depth[i])) {
                ++depthFailed;
                continue;
            }
        }

        const Pixel texel = Sample<S>(p, at.sow, at.tow, w);
        Pixel iterated{{0, 0, 0, 0}};
        if (p.needsIterated) {
            iterated = {{ToChannel(at.r), ToChannel(at.g), ToChannel(at.b), 0}};
            if (p.needsIteratedAlpha) iterated.v[3] = ToChannel(at.a);
        }
        // CombineUnit's local and other index this array directly, so its order must stay that of
        // CombineSource.
        const Pixel* const inputs[3] = {&iterated, &texel, &constant};

        Pixel out;
        if constexpr (C == ColourPath::Iterated) {
            out = iterated;
        } else if constexpr (C == ColourPath::Texture) {
            out = texel;
        } else if constexpr (C == ColourPath::Modulate) {
#pragma GCC unroll 3
            // The general combine with these terms filled in: texel 200 under iterated 128 gives
            // (200 * 129 + 128) >> 8 = 101.
            for (int c = 0; c < 3; ++c) out.v[c] = (texel.v[c] * Scale(iterated.v[c]) + 128) >> 8;
        } else {
#pragma GCC unroll 3
            for (int c = 0; c < 3; ++c) out.v[c] = CombineChannel(p.colourUnit, c, inputs);
        }
        // Replaces whatever alpha the colour step copied along; 255 stands when neither the alpha
        // test nor the blend looks at it.
        out.v[3] = 255;
        if (p.needsAlpha) {
            switch (p.alphaPath) {
            case AlphaPath::Iterated: out.v[3] = iterated.v[3]; break;
            case AlphaPath::Texture: out.v[3] = texel.v[3] ^ p.alphaFlip; break;
            case AlphaPath::Constant: out.v[3] = p.alphaConstant; break;
            case AlphaPath::Modulate:
                out.v[3] = ((texel.v[3] * Scale(iterated.v[3]) + 128) >> 8) ^ p.alphaFlip;
                break;
            case AlphaPath::General: out.v[3] = CombineChannel(p.alphaUnit, 3, inputs); break;
            }
            // A pixel rejected here writes neither colour nor depth, so the transparent parts of a
            // texture do not hide what is drawn later behind them.
            if (alphaTest && !Passes(state.alphaTest, out.v[3], state.alphaReference)) {
                ++alphaFailed;
                continue;
            }
        }

        if constexpr (Fog) {
            // f runs from 0 to 256: 0 keeps the colour unchanged, 256 gives the fog colour
            // exactly. Alpha is not fogged.
            const int f = Scale(FogAmount(p.fogTable, w));
#pragma GCC unroll 3
            for (int c = 0; c < 3; ++c) out.v[c] = (out.v[c] * (256 - f) + p.fogColour[c] * f + 128) >> 8;
        }

        // Replace is the one path that does not read the target pixel.
        if constexpr (B != BlendPath::Replace) {
            const Pixel d = Unpack565(colour[i]);
            if constexpr (B == BlendPath::Add) {
#pragma GCC unroll 3
                for (int c = 0; c < 3; ++c) out.v[c] = std::min(out.v[c] + d.v[c], 255);
            } else if constexpr (B == BlendPath::Translucent) {
                // For alpha 128, a is 129: source 200 over target 100 gives (200 * 129 + 100 * 127
                // + 128) >> 8 = 150. Alpha 255 gives the source alone and 0 the target alone.
                const int a = Scale(out.v[3]);
#pragma GCC unroll 3
                for (int c = 0; c < 3; ++c) out.v[c] = (out.v[c] * a + d.v[c] * (256 - a) + 128) >> 8;
            } else {
#pragma GCC unroll 3
                for (int c = 0; c < 3; ++c) {
                    // Indexed by BlendTerm::value, so the order is tied to TermOf: nothing, source
                    // alpha, source colour, destination colour. Built anew per channel, because
                    // two of the entries depend on it.
                    const int values[4] = {0, Scale(out.v[3]), Scale(out.v[c]), Scale(d.v[c])};
                    const int sum = out.v[c] * Weigh(p.sourceTerm, values) +
                                    d.v[c] * Weigh(p.destinationTerm, values) + 128;
                    // The weights are not negative, so the sum needs only an upper bound: two full
                    // terms reach 510.
                    out.v[c] = std::min(sum >> 8, 255);
                }
            }
        }

        if (state.colourWrite) colour[i] = PackRgb565(out.v[0], out.v[1], out.v[2]);
        if (depthWrite) depth[i] = uint16_t(z);
        // Counts pixels that passed both tests, even when neither colour nor depth is written. So
        // pixelsIn grows by the same amount as depthFailed, alphaFailed and pixelsOut together.
        ++written;
    }

    counters.pixelsIn += uint32_t(count);
    counters.depthFailed += depthFailed;
    counters.alphaFailed += alphaFailed;
    counters.pixelsOut += written;
}

// The pairs of sampling and colour path that have loops of their own. Without a texture the
// texture-reading paths are the general one reading white; with one, the iterated colour alone
// is the general path too.
struct Shape {
    Sampling sampling;
    ColourPath colour;
};

// The order must match ShapeIndex: two entries without a texture, then three per sampling in the
// enumeration's order. The static_assert below compares only the last index with the count, so
// entries swapped in the middle would go unnoticed.
constexpr Shape kShapes[] = {
    {Sampling::None, ColourPath::Iterated},
    {Sampling::None, ColourPath::General},
    {Sampling::Palette8, ColourPath::Texture},
    {Sampling::Palette8, ColourPath::Modulate},
    {Sampling::Palette8, ColourPath::General},
    {Sampling::Palette8Bilinear, ColourPath::Texture},
    {Sampling::Palette8Bilinear, ColourPath::Modulate},
    {Sampling::Palette8Bilinear, ColourPath::General},
    {Sampling::Argb1555, ColourPath::Texture},
    {Sampling::Argb1555, ColourPath::Modulate},
    {Sampling::Argb1555, ColourPath::General},
    {Sampling::Argb1555Bilinear, ColourPath::Texture},
    {Sampling::Argb1555Bilinear, ColourPath::Modulate},
    {Sampling::Argb1555Bilinear, ColourPath::General},
};
constexpr int kShapeCount = int(std::size(kShapes));

// Finds a pair's place in kShapes by arithmetic: Argb1555 with Modulate is 2 + 2 * 3 + 1 = 9.
constexpr int ShapeIndex(Sampling sampling, ColourPath colour) {
    if (sampling == Sampling::None) return colour == ColourPath::Iterated ? 0 : 1;
    if (colour == ColourPath::Iterated) colour = ColourPath::General;
    return 2 + (int(sampling) - 1) * 3 + (int(colour) - int(ColourPath::Texture));
}

static_assert(ShapeIndex(Sampling::Argb1555Bilinear, ColourPath::General) == kShapeCount - 1);

// Flattens shape, fog and blend into one number: shape 3 with fog and blend 2 is (3 * 2 + 1) * 4 +
// 2 = 30.
constexpr int TableIndex(int shape, bool fog, BlendPath blend) {
    return (shape * 2 + (fog ? 1 : 0)) * kBlendPaths + int(blend);
}

template <size_t I>
constexpr SpanFunction SpanAt() {
    // Undoes TableIndex: 30 / 4 / 2 is shape 3, 30 / 4 % 2 is fog on and 30 % 4 is blend 2. The
    // two must change together.
    constexpr Shape shape = kShapes[I / kBlendPaths / 2];
    return &Span<shape.sampling, shape.colour, (I / kBlendPaths % 2) != 0, BlendPath(I % kBlendPaths)>;
}

template <size_t... I>
constexpr std::array<SpanFunction, sizeof...(I)> MakeSpans(std::index_sequence<I...>) {
    return {SpanAt<I>()...};
}

// Instantiates the 14 * 2 * 4 = 112 loops at compile time, so Prepare only has to look one up.
constexpr auto kSpans = MakeSpans(std::make_index_sequence<kShapeCount * 2 * kBlendPaths>());

// Which inputs a unit reads, given the terms its function uses.
struct Reads {
    bool iterated = false, texture = false;
};

// Works from the decoded unit, so an input named by the state but not used by its function is not
// counted. The constant is left out because it does not vary along a row.
Reads ReadsOf(const Combine& combine, const CombineUnit& unit) {
    Reads reads;
    const auto note = [&reads](CombineSource source) {
        reads.iterated |= source == CombineSource::Iterated;
        reads.texture |= source == CombineSource::Texture;
    };
    const bool usesLocal = unit.localMask != 0 || unit.add != 0 || unit.factor == 1 || unit.factor == 3;
    if (usesLocal) note(combine.local);
    if (unit.otherMask != 0 || unit.factor == 2) note(combine.other);
    reads.texture |= unit.factor == 4;
    return reads;
}

// Turns a combine function and factor into the indices, masks and flips CombineChannel works with.
// The factor's index names the value to read, and its flip turns that into "one minus"; One is the
// zero entry flipped.
CombineUnit Decode(const Combine& combine) {
    CombineUnit unit;
    unit.local = uint8_t(combine.local);
    unit.other = uint8_t(combine.other);
    unit.resultFlip = combine.invert ? 255 : 0;
    switch (combine.factor) {
    case CombineFactor::Zero: unit.factor = 0; break;
    case CombineFactor::Local: unit.factor = 1; break;
    case CombineFactor::OtherAlpha: unit.factor = 2; break;
    case CombineFactor::LocalAlpha: unit.factor = 3; break;
    case CombineFactor::TextureAlpha: unit.factor = 4; break;
    case CombineFactor::One: unit.factor = 0, unit.factorFlip = 255; break;
    case CombineFactor::OneMinusLocal: unit.factor = 1, unit.factorFlip = 255; break;
    case CombineFactor::OneMinusOtherAlpha: unit.factor = 2, unit.factorFlip = 255; break;
    case CombineFactor::OneMinusLocalAlpha: unit.factor = 3, unit.factorFlip = 255; break;
    case CombineFactor::OneMinusTextureAlpha: unit.factor = 4, unit.factorFlip = 255; break;
    }
    bool other = false, subtract = false;
    uint8_t add = 0;
    switch (combine.function) {
    case CombineFunction::Zero: break;
    case CombineFunction::Local: add = 1; break;
    case CombineFunction::LocalAlpha: add = 2; break;
    case CombineFunction::ScaleOther: other = true; break;
    case CombineFunction::ScaleOtherAddLocal: other = true, add = 1; break;
    case CombineFunction::ScaleOtherAddLocalAlpha: other = true, add = 2; break;
    case CombineFunction::ScaleOtherMinusLocal: other = subtract = true; break;
    case CombineFunction::ScaleOtherMinusLocalAddLocal: other = subtract = true, add = 1; break;
    case CombineFunction::ScaleOtherMinusLocalAddLocalAlpha: other = subtract = true, add = 2; break;
    case CombineFunction::ScaleMinusLocalAddLocal: subtract = true, add = 1; break;
    case CombineFunction::ScaleMinusLocalAddLocalAlpha: subtract = true, add = 2; break;
    }
    unit.otherMask = other ? -1 : 0;
    unit.localMask = subtract ? -1 : 0;
    unit.add = add;
    // A factor that multiplies nothing reads nothing.
    if (!other && !subtract) unit.factor = 0, unit.factorFlip = 0;
    return unit;
}

// Describes a factor as base + sign * values[value], in 1/256. The target has no alpha of its own
// and counts as opaque, so DestinationAlpha is the constant 256 and its opposite 0.
BlendTerm TermOf(BlendFactor factor) {
    switch (factor) {
    case BlendFactor::Zero: return {0, 1, 0};
    case BlendFactor::One: return {256, 1, 0};
    case BlendFactor::SourceAlpha: return {0, 1, 1};
    case BlendFactor::OneMinusSourceAlpha: return {256, -1, 1};
    case BlendFactor::SourceColour: return {0, 1, 2};
    case BlendFactor::OneMinusSourceColour: return {256, -1, 2};
    case BlendFactor::DestinationColour: return {0, 1, 3};
    case BlendFactor::OneMinusDestinationColour: return {256, -1, 3};
    case BlendFactor::DestinationAlpha: return {256, 1, 0};
    case BlendFactor::OneMinusDestinationAlpha: return {0, 1, 0};
    case BlendFactor::SourceAlphaSaturate: return {0, 1, 0};  // min(source alpha, 1 - 1)
    }
    return {};
}

// SourceAlphaSaturate is left out because TermOf makes it a constant zero, so alpha need not be
// computed for it.
bool ReadsSourceAlpha(BlendFactor factor) {
    return factor == BlendFactor::SourceAlpha || factor == BlendFactor::OneMinusSourceAlpha;
}

// Picks a shorter loop where it gives the same result as the general one. Scaling by one is exact,
// (x * 256 + 128) >> 8 = x, so "scale other by one" can be a plain copy. An inverted result needs
// the flip, which the short colour paths lack.
ColourPath ChooseColourPath(const Combine& combine) {
    if (combine.invert) return ColourPath::General;
    if (combine.function == CombineFunction::Local && combine.local == CombineSource::Iterated)
        return ColourPath::Iterated;
    if (combine.function != CombineFunction::ScaleOther) return ColourPath::General;
    if (combine.factor == CombineFactor::One && combine.other == CombineSource::Iterated) return ColourPath::Iterated;
    if (combine.factor == CombineFactor::One && combine.other == CombineSource::Texture) return ColourPath::Texture;
    if (combine.factor == CombineFactor::Local && combine.local == CombineSource::Iterated &&
        combine.other == CombineSource::Texture)
        return ColourPath::Modulate;
    return ColourPath::General;
}

// The alpha one input gives as it is, the alpha of a unit that reads no varying input, or the
// texture's alpha scaled by the iterated one.
void ChooseAlphaPath(Pipeline& p, const Reads& reads) {
    const Combine& combine = p.state.alpha;
    const CombineUnit& unit = p.alphaUnit;
    const bool plainOther = combine.function == CombineFunction::ScaleOther && combine.factor == CombineFactor::One;
    const bool plainLocal = combine.function == CombineFunction::Local;
    // Means something only when one of the two flags above is set, and the tests below check them
    // first.
    const CombineSource source = plainOther ? combine.other : combine.local;
    p.alphaFlip = unit.resultFlip;
    // With neither varying input read, the result is the same for the whole row, so it is worked
    // out once here. CombineChannel has already applied the flip, which is why Span adds none for
    // Constant.
    if (!reads.iterated && !reads.texture) {
        const Pixel none{{0, 0, 0, 0}};
        const Pixel constant{{p.constant[0], p.constant[1], p.constant[2], p.constant[3]}};
        const Pixel* const inputs[3] = {&none, &none, &constant};
        p.alphaConstant = CombineChannel(unit, 3, inputs);
        p.alphaPath = AlphaPath::Constant;
    } else if ((plainOther || plainLocal) && source == CombineSource::Texture) {
        p.alphaPath = AlphaPath::Texture;
    } else if ((plainOther || plainLocal) && source == CombineSource::Iterated && !combine.invert) {
        p.alphaPath = AlphaPath::Iterated;
    } else if (combine.function == CombineFunction::ScaleOther && combine.factor == CombineFactor::Local &&
               combine.local == CombineSource::Iterated && combine.other == CombineSource::Texture) {
        p.alphaPath = AlphaPath::Modulate;
    } else {
        p.alphaPath = AlphaPath::General;
    }
}

Sampling ChooseSampling(const Pipeline& p) {
    // Looks at the pipeline's pointer, not the state's: Prepare leaves it null when nothing reads
    // the texture, and then the sampling is skipped.
    if (!p.texels) return Sampling::None;
    const bool bilinear = p.state.filter == Filter::Bilinear;
    if (p.state.texture.format == TextureFormat::Palette8)
        return bilinear ? Sampling::Palette8Bilinear : Sampling::Palette8;
    return bilinear ? Sampling::Argb1555Bilinear : Sampling::Argb1555;
}

BlendPath ChooseBlendPath(const State& state) {
    // The blended colour would be thrown away, so the path that does not read the target is taken.
    if (!state.colourWrite) return BlendPath::Replace;
    const BlendFactor s = state.source, d = state.destination;
    if (s == BlendFactor::One && d == BlendFactor::Zero) return BlendPath::Replace;
    if (s == BlendFactor::One && d == BlendFactor::One) return BlendPath::Add;
    if (s == BlendFactor::SourceAlpha && d == BlendFactor::OneMinusSourceAlpha) return BlendPath::Translucent;
    return BlendPath::General;
}

// An upper limit on the loops used; Prepare lowers it to what the processor supports.
SpanLoops chosenLoops = SpanLoops::Avx2;

// What an 8-bit texture shows before any palette is given.
const uint32_t kBlackPalette[256] = {};

}  // namespace

// Turns a state into what the row loops need. The order matters: the constant and the decoded
// units come before ChooseAlphaPath, which reads them, and the texture is settled before needsW
// and the sampling are derived from it.
Pipeline Prepare(const State& state) {
    static std::atomic<uint64_t> serials{0};
    Pipeline p;
    // Starts at 1 and differs for every call, equal states included. The recorder uses it as the
    // key for states already written.
    p.serial = ++serials;
    p.state = state;
    p.constant[0] = int((state.constant >> 16) & 0xff);
    p.constant[1] = int((state.constant >> 8) & 0xff);
    p.constant[2] = int(state.constant & 0xff);
    p.constant[3] = int(state.constant >> 24);
    p.fogColour[0] = int((state.fogColour >> 16) & 0xff);
    p.fogColour[1] = int((state.fogColour >> 8) & 0xff);
    p.fogColour[2] = int(state.fogColour & 0xff);
    std::memcpy(p.fogTable, state.fogTable, kFogTableSize);
    // One more entry repeating the last, so that reading the neighbour of the final entry stays
    // inside the array.
    p.fogTable[kFogTableSize] = state.fogTable[kFogTableSize - 1];
    p.colourUnit = Decode(state.colour);
    p.alphaUnit = Decode(state.alpha);
    p.sourceTerm = TermOf(state.source);
    p.destinationTerm = TermOf(state.destination);

    // Alpha matters to the alpha test, or to a blend that reads it while colour is written.
    // Otherwise Span leaves it at 255.
    p.needsAlpha = state.alphaTest != Compare::Always ||
                   (state.colourWrite && (ReadsSourceAlpha(state.source) || ReadsSourceAlpha(state.destination)));
    const ColourPath colourPath = ChooseColourPath(state.colour);
    const Reads colourReads = ReadsOf(state.colour, p.colourUnit);
    const Reads alphaReads = ReadsOf(state.alpha, p.alphaUnit);
    ChooseAlphaPath(p, alphaReads);
    const bool alphaVaries = p.needsAlpha && p.alphaPath != AlphaPath::Constant;
    // The texture is attached only when the colour or a needed, varying alpha reads it. That
    // spares the sampling, and the recorder then keeps no texels for the state.
    if ((colourReads.texture || (alphaVaries && alphaReads.texture)) && state.texture.texels) {
        p.texels = state.texture.texels;
        // Sizes stop at 2^15, so the largest texel index is below 2^30 and twice that, the byte
        // offset Fetch uses, still fits an int.
        p.widthLog2 = std::min<int>(state.texture.widthLog2, 15);
        p.widthMask = (1 << p.widthLog2) - 1;
        p.heightMask = (1 << std::min<int>(state.texture.heightLog2, 15)) - 1;
    }
    p.palette = state.palette ? state.palette : kBlackPalette;
    const bool alphaReadsIterated = alphaVaries && alphaReads.iterated;
    // The general colour path may take the iterated alpha as its factor, so it asks for it
    // whenever it reads the iterated input.
    p.needsIteratedAlpha = alphaReadsIterated || (colourPath == ColourPath::General && colourReads.iterated);
    p.needsIterated = colourPath != ColourPath::Texture || p.needsIteratedAlpha;
    p.needsW = state.depth == DepthSource::W || state.fog || p.texels;
    // A test that lets everything through is skipped, while depth writes are decided separately
    // and still happen.
    p.depthTest = state.depth != DepthSource::None && state.depthTest != Compare::Always;
    p.depthWrite = state.depth != DepthSource::None && state.depthWrite;
    const Sampling sampling = ChooseSampling(p);
    const BlendPath blend = ChooseBlendPath(state);
    p.scalarSpan = kSpans[size_t(TableIndex(ShapeIndex(sampling, colourPath), state.fog, blend))];
    SpanFunction vector = nullptr;
    // Relies on SpanLoops being ordered from the plainest to the widest, so that the smaller value
    // is the one both allow.
    const SpanLoops loops = std::min(chosenLoops, GetBestSpanLoops());
    if (loops == SpanLoops::Avx2) vector = ChooseAvx2Span(p, sampling, colourPath, blend);
    if (loops == SpanLoops::Sse2) vector = ChooseSse2Span(p, sampling, colourPath, blend);
    // The vector loops need not cover every combination; a null falls back to the scalar loop,
    // which exists for each one.
    p.span = vector ? vector : p.scalarSpan;
    return p;
}

SpanLoops GetBestSpanLoops() {
#if defined(__x86_64__)
    // Asked once and remembered. SSE2 belongs to x86-64 itself, so it needs no check.
    static const SpanLoops best = __builtin_cpu_supports("avx2") ? SpanLoops::Avx2 : SpanLoops::Sse2;
    return best;
#else
    return SpanLoops::Scalar;
#endif
}

// Takes effect at the next Prepare; pipelines already made keep the loop they were given.
void SetSpanLoops(SpanLoops loops) { chosenLoops = loops; }

}  // namespace host::raster
