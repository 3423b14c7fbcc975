// The eight-pixel loops, written once in the compiler's vector types and compiled twice, for
// SSE2 (spans_sse2.cpp) and for AVX2 (spans_avx2.cpp). They give the bits of the pixel-by-pixel
// loop in spans.cpp: the attributes are stepped pixel by pixel in the same order (float sums
// depend on it), and every later step is the same IEEE operation or the same integer formula,
// lane by lane. Two 8-bit channels share a 32-bit lane (0x00XX00YY) where they are weighed,
// since no product of a channel and a weight of at most 256 reaches the next channel.
//
// Covered: point or bilinear sampling of either texture format; the texel alone or modulated by
// the iterated colour; an alpha from the texture, the iterated alpha, a constant, or the
// texture's scaled by the iterated; any alpha test; no fog; any blend; and a depth test that is absent, less or less-or-equal, on either depth source.
#include <cstring>

#include "spans.h"

namespace host::raster::VECTOR_NAMESPACE {
namespace {

#define VECTOR(bytes) __attribute__((vector_size(bytes)))
typedef float F8 VECTOR(32);
typedef int32_t I8 VECTOR(32);
typedef uint32_t U8 VECTOR(32);
typedef uint16_t U16x16 VECTOR(32);
typedef uint16_t U16x8 VECTOR(16);
#undef VECTOR

constexpr int kLanes = 8;

enum class DepthTest : uint8_t { None, Less, LessEqual };

// The first lanes of a row's end: the lanes beyond read as 0 and are not written.
RASTER_INLINE I8 Load16(const uint16_t* from, int lanes) {
    U16x8 v = {};
    if (lanes == kLanes)
        std::memcpy(&v, from, sizeof v);
    else
        for (int k = 0; k < lanes; ++k) v[k] = from[k];
    return __builtin_convertvector(v, I8);
}

RASTER_INLINE void Store16(uint16_t* to, I8 value, int lanes) {
    const U16x8 v = __builtin_convertvector(value, U16x8);
    if (lanes == kLanes)
        std::memcpy(to, &v, sizeof v);
    else
        for (int k = 0; k < lanes; ++k) to[k] = v[k];
}

// Eight pixels' attributes, one vector per pixel, turned into one vector per attribute.
struct Columns {
    F8 oow, sow, tow, z, r, g, b, a;
};

RASTER_INLINE Columns Transpose(const F8* p) {
#define LOW(a, b) __builtin_shufflevector(a, b, 0, 8, 1, 9, 4, 12, 5, 13)
#define HIGH(a, b) __builtin_shufflevector(a, b, 2, 10, 3, 11, 6, 14, 7, 15)
#define EVEN(a, b) __builtin_shufflevector(a, b, 0, 1, 8, 9, 4, 5, 12, 13)
#define ODD(a, b) __builtin_shufflevector(a, b, 2, 3, 10, 11, 6, 7, 14, 15)
#define FRONT(a, b) __builtin_shufflevector(a, b, 0, 1, 2, 3, 8, 9, 10, 11)
#define BACK(a, b) __builtin_shufflevector(a, b, 4, 5, 6, 7, 12, 13, 14, 15)
    const F8 t0 = LOW(p[0], p[1]), t1 = HIGH(p[0], p[1]), t2 = LOW(p[2], p[3]), t3 = HIGH(p[2], p[3]);
    const F8 t4 = LOW(p[4], p[5]), t5 = HIGH(p[4], p[5]), t6 = LOW(p[6], p[7]), t7 = HIGH(p[6], p[7]);
    const F8 u0 = EVEN(t0, t2), u1 = ODD(t0, t2), u2 = EVEN(t1, t3), u3 = ODD(t1, t3);
    const F8 u4 = EVEN(t4, t6), u5 = ODD(t4, t6), u6 = EVEN(t5, t7), u7 = ODD(t5, t7);
    return {FRONT(u0, u4), FRONT(u1, u5), FRONT(u2, u6), FRONT(u3, u7),
            BACK(u0, u4),  BACK(u1, u5),  BACK(u2, u6),  BACK(u3, u7)};
#undef LOW
#undef HIGH
#undef EVEN
#undef ODD
#undef FRONT
#undef BACK
}

// As Clamp in spans.cpp: NaN gives the lower bound.
RASTER_INLINE F8 ClampVector(F8 x, float low, float high) {
    x = x > low ? x : low;
    return x < high ? x : high;
}

RASTER_INLINE I8 Truncate(F8 x) { return __builtin_convertvector(x, I8); }

RASTER_INLINE bool AnyLane(I8 mask) {
    uint64_t q[4];
    std::memcpy(q, &mask, sizeof q);
    return (q[0] | q[1] | q[2] | q[3]) != 0;
}

// Channel pairs (0x00XX00YY) weighed: (a * (256 - w) + b * w) >> 8 in each 16-bit half; the
// weights come doubled (w | w << 16).
RASTER_INLINE U8 LerpPairs(U8 a, U8 b, U8 weight, U8 inverse) {
    const U16x16 sum = (U16x16)a * (U16x16)inverse + (U16x16)b * (U16x16)weight;
    return (U8)(sum >> 8);
}

RASTER_INLINE U8 Doubled(I8 x) { return (U8)(x | (x << 16)); }

RASTER_INLINE I8 Expand5(I8 x) { return (x << 3) | (x >> 2); }

// 0xAARRGGBB of eight texels.
template <Sampling S>
RASTER_INLINE U8 Fetch(const Pipeline& p, I8 index) {
    U8 out;
    if constexpr (S == Sampling::Palette8 || S == Sampling::Palette8Bilinear) {
#pragma GCC unroll 8
        for (int k = 0; k < kLanes; ++k) out[k] = p.palette[p.texels[index[k]]];
        return (out & 0xffffff) | 0xff000000u;
    } else {
        I8 word;
#pragma GCC unroll 8
        for (int k = 0; k < kLanes; ++k) {
            const uint8_t* texel = p.texels + 2 * index[k];
            word[k] = int(unsigned(texel[0]) | (unsigned(texel[1]) << 8));
        }
        const I8 alpha = (word & 0x8000) != 0;  // -1 or 0
        const I8 colour = (Expand5((word >> 10) & 31) << 16) | (Expand5((word >> 5) & 31) << 8) | Expand5(word & 31);
        return (U8)((alpha & int(0xff000000u)) | colour);
    }
}

RASTER_INLINE I8 ToSubTexel(F8 x) {
    constexpr float kLimit = 1073741824.0f;
    return Truncate(ClampVector(x * 256.0f, -kLimit, kLimit));
}

// The texels of eight pixels as channel pairs: red and blue, alpha and green.
template <Sampling S>
RASTER_INLINE void Sample(const Pipeline& p, F8 s, F8 t, F8 w, U8& rb, U8& ag) {
    I8 u = ToSubTexel(s * w);
    I8 v = ToSubTexel(t * w);
    if constexpr (S == Sampling::Palette8 || S == Sampling::Argb1555) {
        const U8 c = Fetch<S>(p, (((v >> 8) & p.heightMask) << p.widthLog2) | ((u >> 8) & p.widthMask));
        rb = c & 0x00ff00ff;
        ag = (c >> 8) & 0x00ff00ff;
    } else {
        u -= 128;
        v -= 128;
        const I8 u0 = (u >> 8) & p.widthMask, u1 = (u0 + 1) & p.widthMask;
        const I8 row0 = ((v >> 8) & p.heightMask) << p.widthLog2;
        const I8 row1 = (((v >> 8) + 1) & p.heightMask) << p.widthLog2;
        const U8 fu = Doubled(u & 0xff), fv = Doubled(v & 0xff);
        const U8 gu = Doubled(256 - (u & 0xff)), gv = Doubled(256 - (v & 0xff));
        const U8 a = Fetch<S>(p, row0 | u0), b = Fetch<S>(p, row0 | u1);
        const U8 c = Fetch<S>(p, row1 | u0), d = Fetch<S>(p, row1 | u1);
        const unsigned m = 0x00ff00ff;
        rb = LerpPairs(LerpPairs(a & m, b & m, fu, gu), LerpPairs(c & m, d & m, fu, gu), fv, gv);
        ag = LerpPairs(LerpPairs((a >> 8) & m, (b >> 8) & m, fu, gu), LerpPairs((c >> 8) & m, (d >> 8) & m, fu, gu),
                       fv, gv);
    }
}

RASTER_INLINE I8 Scale(I8 f) { return f + (f >> 7); }

RASTER_INLINE I8 ToChannel(F8 x) { return Truncate(ClampVector(x, 0.0f, 255.0f)); }

// The W depth of eight w (w is never NaN here: it is 1 over a positive oow).
RASTER_INLINE I8 WDepth(F8 w) {
    I8 z = (I8)((U8)w >> 11) - (127 << 12);
    z = w < 1.0f ? 0 : z;
    return w < 65536.0f ? z : 0xffff;
}

template <DepthTest T>
RASTER_INLINE I8 DepthPasses(I8 z, I8 stored) {
    if constexpr (T == DepthTest::Less) return z < stored;
    if constexpr (T == DepthTest::LessEqual) return z <= stored;
    (void)stored;
    return z >= 0;  // z is never negative
}

RASTER_INLINE I8 Expand6(I8 x) { return (x << 2) | (x >> 4); }

// A compare as three lane masks: where less, equal and greater pass (the enumeration's bits).
struct CompareMasks {
    I8 less, equal, greater;
};

RASTER_INLINE CompareMasks MasksOf(Compare compare) {
    const int bits = int(compare);
    const I8 none = {};
    return {none - ((bits >> 0) & 1), none - ((bits >> 1) & 1), none - ((bits >> 2) & 1)};
}

RASTER_INLINE I8 Passes(const CompareMasks& m, I8 value, I8 reference) {
    return ((value < reference) & m.less) | ((value == reference) & m.equal) | ((value > reference) & m.greater);
}

// The source alpha of eight pixels, by the pipeline's path (never the general one here).
RASTER_INLINE I8 SourceAlpha(const Pipeline& p, I8 textureAlpha, F8 iterated) {
    switch (p.alphaPath) {
    case AlphaPath::Texture: return textureAlpha ^ p.alphaFlip;
    case AlphaPath::Iterated: return ToChannel(iterated);
    case AlphaPath::Modulate: return ((textureAlpha * Scale(ToChannel(iterated)) + 128) >> 8) ^ p.alphaFlip;
    default: return I8{} + p.alphaConstant;
    }
}

// A blend factor of BlendTerm's kind for one channel: base + sign x (0, source alpha, source
// or destination channel), each scaled.
RASTER_INLINE I8 Weigh(const BlendTerm& term, I8 sourceAlpha, I8 source, I8 destination) {
    I8 value;
    switch (term.value) {
    case 0: value = I8{}; break;
    case 1: value = sourceAlpha; break;
    case 2: value = Scale(source); break;
    default: value = Scale(destination); break;
    }
    return term.base + (term.sign < 0 ? -value : value);
}

RASTER_INLINE I8 BlendChannel(const Pipeline& p, I8 sourceAlpha, I8 source, I8 destination) {
    const I8 sum = source * Weigh(p.sourceTerm, sourceAlpha, source, destination) +
                   destination * Weigh(p.destinationTerm, sourceAlpha, source, destination) + 128;
    const I8 shifted = sum >> 8;
    return shifted < 255 ? shifted : 255;
}

template <Sampling S, ColourPath C, DepthSource D, DepthTest T, BlendPath B>
void VectorSpan(const Pipeline& p, uint16_t* colour, uint16_t* depth, int count, Attributes at,
                const Attributes& step, Counters& counters) {
    if (D != DepthSource::None && !depth) {
        p.scalarSpan(p, colour, depth, count, at, step, counters);
        return;
    }
    const bool depthWrite = D != DepthSource::None && p.depthWrite;
    const bool colourWrite = p.state.colourWrite;
    const int bias = p.state.depthBias;
    const bool alphaTest = p.needsAlpha && p.state.alphaTest != Compare::Always;
    const CompareMasks alphaCompare = MasksOf(p.state.alphaTest);
    const I8 alphaReference = I8{} + int(p.state.alphaReference);
    I8 alphaFailedLanes = {};
    const I8 laneIndex = {0, 1, 2, 3, 4, 5, 6, 7};
    I8 failedLanes = {}, writtenLanes = {};
    // Every attribute is stepped one pixel after another, as the pixel loop does, for the same
    // sums; lanes past the end of the row repeat the last pixel and are masked off.
    F8 attributes = {at.oow, at.sow, at.tow, at.z, at.r, at.g, at.b, at.a};
    const F8 steps = {step.oow, step.sow, step.tow, step.z, step.r, step.g, step.b, step.a};
    for (int i = 0; i < count; i += kLanes) {
        const int lanes = count - i < kLanes ? count - i : kLanes;
        const I8 active = laneIndex < lanes;
        F8 pixels[kLanes];
        if (lanes == kLanes) {
#pragma GCC unroll 8
            for (int k = 0; k < kLanes; ++k) pixels[k] = attributes, attributes += steps;
        } else {
            for (int k = 0; k < kLanes; ++k) {
                pixels[k] = attributes;
                if (k + 1 < lanes) attributes += steps;
            }
        }
        const Columns columns = Transpose(pixels);
        I8 pass = active;
        I8 z = {};
        F8 w = {};
        if constexpr (D == DepthSource::Z) {
            z = Truncate(ClampVector(columns.z, 0.0f, 65535.0f));
        } else {
            const F8 o = columns.oow;
            w = 1.0f / (o > kSmallestOow ? o : kSmallestOow);
            if constexpr (D == DepthSource::W) z = WDepth(w);
        }
        if constexpr (D != DepthSource::None) {
            z += bias;
            z = z < 0 ? 0 : z;
            z = z > 0xffff ? 0xffff : z;
            if constexpr (T != DepthTest::None) {
                pass &= DepthPasses<T>(z, Load16(depth + i, lanes));
                failedLanes += (pass + 1) & active;  // 1 where it failed
                if (!AnyLane(pass)) continue;
            }
        }
        if constexpr (D == DepthSource::Z) {
            const F8 o = columns.oow;
            w = 1.0f / (o > kSmallestOow ? o : kSmallestOow);
        }
        U8 rb, ag;
        Sample<S>(p, columns.sow, columns.tow, w, rb, ag);
        I8 alpha = I8{} + 255;
        if (p.needsAlpha) {
            alpha = SourceAlpha(p, (I8)(ag >> 16) & 0xff, columns.a);
            if (alphaTest) {
                const I8 passes = Passes(alphaCompare, alpha, alphaReference);
                alphaFailedLanes -= pass & ~passes;
                pass &= passes;
                if (!AnyLane(pass)) continue;
            }
        }
        if constexpr (C == ColourPath::Modulate) {
            const U8 scaleRb = (U8)((Scale(ToChannel(columns.r)) << 16) | Scale(ToChannel(columns.b)));
            const U8 scaleG = (U8)Scale(ToChannel(columns.g));
            rb = (U8)(((U16x16)rb * (U16x16)scaleRb + 128) >> 8);
            ag = (U8)(((U16x16)ag * (U16x16)scaleG + 128) >> 8);
        }
        if constexpr (B != BlendPath::Replace) {
            const I8 under = Load16(colour + i, lanes);
            const I8 underR = Expand5(under >> 11), underG = Expand6((under >> 5) & 63), underB = Expand5(under & 31);
            if constexpr (B == BlendPath::Add) {
                const U16x16 sum = (U16x16)rb + (U16x16)(U8)((underR << 16) | underB);
                rb = (U8)(sum < 255 ? sum : 255);
                const I8 green = ((I8)ag & 0xff) + underG;
                ag = (U8)(green < 255 ? green : 255);
            } else if constexpr (B == BlendPath::Translucent) {
                const I8 a = Scale(alpha), left = 256 - a;
                const U8 underRb = (U8)((underR << 16) | underB);
                rb = (U8)(((U16x16)rb * (U16x16)Doubled(a) + (U16x16)underRb * (U16x16)Doubled(left) + 128) >> 8);
                ag = (U8)(((U16x16)(ag & 0xff) * (U16x16)a + (U16x16)(U8)underG * (U16x16)left + 128) >> 8);
            } else {
                const I8 a = Scale(alpha);
                const I8 red = BlendChannel(p, a, (I8)(rb >> 16) & 0xff, underR);
                const I8 blue = BlendChannel(p, a, (I8)rb & 0xff, underB);
                rb = (U8)((red << 16) | blue);
                ag = (U8)BlendChannel(p, a, (I8)ag & 0xff, underG);
            }
        }
        const I8 red = (I8)(rb >> 16) & 0xff, green = (I8)ag & 0xff, blue = (I8)rb & 0xff;
        const I8 pixel = ((red & 0xf8) << 8) | ((green & 0xfc) << 3) | (blue >> 3);
        if (colourWrite) Store16(colour + i, pass ? pixel : Load16(colour + i, lanes), lanes);
        if (depthWrite) Store16(depth + i, pass ? z : Load16(depth + i, lanes), lanes);
        writtenLanes -= pass;
    }
    uint32_t failed = 0, written = 0;
    for (int k = 0; k < kLanes; ++k) failed += uint32_t(failedLanes[k]), written += uint32_t(writtenLanes[k]);
    counters.pixelsIn += uint32_t(count);
    uint32_t alphaFailed = 0;
    for (int k = 0; k < kLanes; ++k) alphaFailed += uint32_t(alphaFailedLanes[k]);
    counters.depthFailed += failed;
    counters.alphaFailed += alphaFailed;
    counters.pixelsOut += written;
}

template <Sampling S, ColourPath C, DepthSource D, BlendPath B>
SpanFunction ChooseTest(const Pipeline& p) {
    if (!p.depthTest) return &VectorSpan<S, C, D, DepthTest::None, B>;
    if (p.state.depthTest == Compare::Less) return &VectorSpan<S, C, D, DepthTest::Less, B>;
    if (p.state.depthTest == Compare::LessEqual) return &VectorSpan<S, C, D, DepthTest::LessEqual, B>;
    return nullptr;
}

template <Sampling S, ColourPath C, BlendPath B>
SpanFunction ChooseDepth(const Pipeline& p) {
    switch (p.state.depth) {
    case DepthSource::None: return &VectorSpan<S, C, DepthSource::None, DepthTest::None, B>;
    case DepthSource::W: return ChooseTest<S, C, DepthSource::W, B>(p);
    case DepthSource::Z: return ChooseTest<S, C, DepthSource::Z, B>(p);
    }
    return nullptr;
}

template <Sampling S, BlendPath B>
SpanFunction ChooseColour(const Pipeline& p, ColourPath colour) {
    if (colour == ColourPath::Texture) return ChooseDepth<S, ColourPath::Texture, B>(p);
    if (colour == ColourPath::Modulate) return ChooseDepth<S, ColourPath::Modulate, B>(p);
    return nullptr;
}

template <BlendPath B>
SpanFunction ChooseSampling(const Pipeline& p, Sampling sampling, ColourPath colour) {
    switch (sampling) {
    case Sampling::None: return nullptr;
    case Sampling::Palette8: return ChooseColour<Sampling::Palette8, B>(p, colour);
    case Sampling::Palette8Bilinear: return ChooseColour<Sampling::Palette8Bilinear, B>(p, colour);
    case Sampling::Argb1555: return ChooseColour<Sampling::Argb1555, B>(p, colour);
    case Sampling::Argb1555Bilinear: return ChooseColour<Sampling::Argb1555Bilinear, B>(p, colour);
    }
    return nullptr;
}

SpanFunction ChooseVectorSpan(const Pipeline& p, Sampling sampling, ColourPath colour, BlendPath blend) {
    if (p.state.fog || !p.scalarSpan || (p.needsAlpha && p.alphaPath == AlphaPath::General)) return nullptr;
    switch (blend) {
    case BlendPath::Replace: return ChooseSampling<BlendPath::Replace>(p, sampling, colour);
    case BlendPath::Add: return ChooseSampling<BlendPath::Add>(p, sampling, colour);
    case BlendPath::Translucent: return ChooseSampling<BlendPath::Translucent>(p, sampling, colour);
    case BlendPath::General: return ChooseSampling<BlendPath::General>(p, sampling, colour);
    }
    return nullptr;
}

}  // namespace
}  // namespace host::raster::VECTOR_NAMESPACE
