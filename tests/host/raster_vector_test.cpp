// The eight-pixel loops against the pixel-by-pixel one: for every state they cover, and for
// states next to those, random triangles (slivers, rows shorter than eight pixels, triangles
// reaching off the target) over a depth buffer of random values give the same colour and depth
// bytes and the same counts through each of them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "../../src/host/raster/raster.h"

namespace raster = host::raster;

namespace {

// Neither size is a multiple of eight: a full row of 61 is seven groups of eight and five pixels
// over. Rows are packed without padding, so a write past the end of one lands in the next and
// shows in the comparison.
constexpr int kWidth = 61, kHeight = 47;

// Advances the caller's seed in place, so equal seeds give equal sequences. The low eight bits are
// thrown away because in a generator modulo a power of two they repeat after short periods.
uint32_t Next(uint32_t& seed) {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
}

// Uses 16 random bits, so the range is cut into 65535 steps and both ends can be reached.
float Uniform(uint32_t& seed, float low, float high) { return low + (high - low) * float(Next(seed) & 0xffff) / 65535.0f; }

// Random texels and colours from a fixed seed, the same in every run. The array sizes must agree
// with the powers of two that StateOf gives: 64 x 32 texels of one byte, and 32 x 16 of two bytes.
struct Scene {
    std::vector<uint8_t> palette8 = std::vector<uint8_t>(64 * 32);
    std::vector<uint8_t> argb1555 = std::vector<uint8_t>(32 * 16 * 2);
    uint32_t palette[256];
    Scene() {
        uint32_t seed = 7;
        for (uint8_t& t : palette8) t = uint8_t(Next(seed));
        for (uint8_t& t : argb1555) t = uint8_t(Next(seed));
        for (uint32_t& entry : palette) entry = Next(seed) & 0xffffff;
    }
};

// One row of the table, filled by position. The fields with defaults come last so that rows can
// leave them out; a field added anywhere but at the end shifts the values of existing rows.
struct Case {
    const char* name;
    raster::TextureFormat format;
    raster::Filter filter;
    bool modulate;
    raster::DepthSource depth;
    raster::Compare test;
    bool depthWrite, colourWrite;
    int16_t bias;
    bool fog = false;  // a state beside the covered ones: the choice must fall back
    bool alphaTest = false;
    bool translucent = false;
    int alphaSource = 0;  // 0 the texture, 1 the texture inverted, 2 iterated, 3 constant, 4 texture x iterated
    raster::BlendFactor source = raster::BlendFactor::One, destination = raster::BlendFactor::Zero;
};

// Turns a row into a full State. The state is given bare pointers to the texels of the scene, so
// the scene has to outlive the draws.
raster::State StateOf(const Case& c, const Scene& scene) {
    raster::State s;
    s.clip = {0, 0, kWidth, kHeight};
    s.colour = {raster::CombineFunction::ScaleOther,
                c.modulate ? raster::CombineFactor::Local : raster::CombineFactor::One,
                raster::CombineSource::Iterated, raster::CombineSource::Texture, false};
    // Indexed by alphaSource modulo 4, so 0, 1 and 4 all pick the texture. 1 then sets the invert
    // flag, and 4 gets its factor below.
    const raster::CombineSource sources[] = {raster::CombineSource::Texture, raster::CombineSource::Texture,
                                             raster::CombineSource::Iterated, raster::CombineSource::Constant};
    s.alpha = {raster::CombineFunction::ScaleOther, raster::CombineFactor::One, raster::CombineSource::Iterated,
               sources[c.alphaSource % 4], c.alphaSource == 1};
    // The comma keeps both assignments under the if. The texture's alpha is scaled by the iterated
    // one: a texel with alpha 0 gives 0, and one with 255 under an iterated 128 gives 128.
    if (c.alphaSource == 4) s.alpha.factor = raster::CombineFactor::Local, s.alpha.other = raster::CombineSource::Texture;
    // Only the alpha matters, 0x9a = 154, and only for rows whose alpha source is the constant.
    s.constant = 0x9a000000;
    s.source = c.source;
    s.destination = c.destination;
    // Comes after the row's own factors are copied and replaces them, so a translucent row need
    // not name any.
    if (c.translucent) {
        s.source = raster::BlendFactor::SourceAlpha;
        s.destination = raster::BlendFactor::OneMinusSourceAlpha;
    }
    const bool eight = c.format == raster::TextureFormat::Palette8;
    // Powers of two again: 6 and 5 for 64 x 32, 5 and 4 for 32 x 16.
    s.texture = {eight ? scene.palette8.data() : scene.argb1555.data(), c.format, uint8_t(eight ? 6 : 5),
                 uint8_t(eight ? 5 : 4)};
    s.palette = scene.palette;
    s.filter = c.filter;
    s.depth = c.depth;
    s.depthTest = c.test;
    s.depthWrite = c.depthWrite;
    s.colourWrite = c.colourWrite;
    s.depthBias = c.bias;
    s.fog = c.fog;
    for (int i = 0; i < raster::kFogTableSize; ++i) s.fogTable[i] = uint8_t(i * 4);
    s.fogColour = 0x336699;
    // Both assignments hang on the if. Pixels with an alpha of 101 or more pass.
    if (c.alphaTest) s.alphaTest = raster::Compare::Greater, s.alphaReference = 100;
    return s;
}

// The ranges go past the legal ones on purpose: positions up to 12 pixels off the target, z below
// 0 and above 65535, red below 0 and above 255, and w from 2000 down to about 0.83, under the
// smallest W depth.
raster::Vertex RandomVertex(uint32_t& seed) {
    const float oow = Uniform(seed, 0.0005f, 1.2f);
    // Values in braces are evaluated from left to right, so the random numbers are drawn in a
    // fixed order; as arguments of a function call their order would be open. The texture
    // coordinates are multiplied by 1/w, so after the divide they lie within 300 either way and
    // wrap many times.
    return {Uniform(seed, -12.0f, kWidth + 12.0f), Uniform(seed, -12.0f, kHeight + 12.0f), Uniform(seed, -2000.0f, 70000.0f),
            oow, Uniform(seed, -20.0f, 280.0f), Uniform(seed, 0.0f, 255.0f), Uniform(seed, 0.0f, 255.0f),
            Uniform(seed, 0.0f, 255.0f), Uniform(seed, -300.0f, 300.0f) * oow, Uniform(seed, -300.0f, 300.0f) * oow};
}

// What one run leaves behind, kept whole so that two runs can be compared field by field.
struct Result {
    std::vector<uint16_t> colour, depth;
    raster::Counters counters;
    bool vectorLoop;  // the state got a loop of its own, not the pixel loop
};

// Draws the same 150 triangles over the same random buffers whatever loop is asked for, so that
// two results differ only if the loops do.
Result Draw(const raster::State& state, raster::SpanLoops loops) {
    // The choice is a global setting that Prepare reads, so it has to be made first. It is put
    // back right after, since the pipeline already holds its loop.
    raster::SetSpanLoops(loops);
    const raster::Pipeline pipeline = raster::Prepare(state);
    raster::SetSpanLoops(raster::SpanLoops::Avx2);
    Result result{std::vector<uint16_t>(kWidth * kHeight), std::vector<uint16_t>(kWidth * kHeight), {},
                  pipeline.span != pipeline.scalarSpan};
    // One seed feeds the depth, then the colour, then the vertices. Changing that order or the
    // buffer sizes changes every triangle, though equally for each loop.
    uint32_t seed = 99;
    for (uint16_t& d : result.depth) d = uint16_t(Next(seed));
    for (uint16_t& c : result.colour) c = uint16_t(Next(seed));
    const raster::Target target{result.colour.data(), result.depth.data(), kWidth, kHeight, kWidth};
    for (int i = 0; i < 150; ++i) {
        raster::Vertex a = RandomVertex(seed), b = RandomVertex(seed), c = RandomVertex(seed);
        // Every third triangle, 50 in all, is made three pixels high, with its middle vertex 0.7
        // below the top one.
        if (i % 3 == 0) b.y = a.y + 0.7f, c.y = a.y + 3.0f;  // short rows
        raster::DrawTriangle(target, pipeline, a, b, c, &result.counters);
    }
    return result;
}

// The pixel loop's result is the reference for each row, and the SSE2 and AVX2 results must equal
// it bit for bit.
TEST(RasterVector, EveryLoopGivesTheBitsOfThePixelLoop) {
    using raster::Compare;
    using raster::DepthSource;
    using raster::Filter;
    using raster::TextureFormat;
    const Case cases[] = {
        {"palette bilinear modulate W <=", TextureFormat::Palette8, Filter::Bilinear, true, DepthSource::W, Compare::LessEqual, true, true, 0},
        {"palette point texture W <", TextureFormat::Palette8, Filter::Point, false, DepthSource::W, Compare::Less, true, true, 0},
        {"palette point modulate Z <= biased", TextureFormat::Palette8, Filter::Point, true, DepthSource::Z, Compare::LessEqual, true, true, -300},
        {"palette bilinear texture Z < no depth write", TextureFormat::Palette8, Filter::Bilinear, false, DepthSource::Z, Compare::Less, false, true, 0},
        {"1555 bilinear modulate W <=", TextureFormat::Argb1555, Filter::Bilinear, true, DepthSource::W, Compare::LessEqual, true, true, 0},
        {"1555 point modulate no depth", TextureFormat::Argb1555, Filter::Point, true, DepthSource::None, Compare::Always, false, true, 0},
        {"1555 bilinear texture W always, depth only", TextureFormat::Argb1555, Filter::Bilinear, false, DepthSource::W, Compare::Always, true, false, 500},
        {"palette bilinear modulate W >= (pixel loop)", TextureFormat::Palette8, Filter::Bilinear, true, DepthSource::W, Compare::GreaterEqual, true, true, 0},
        {"palette bilinear modulate W <= fogged", TextureFormat::Palette8, Filter::Bilinear, true, DepthSource::W, Compare::LessEqual, true, true, 0, true},
        {"1555 point texture W <= alpha tested", TextureFormat::Argb1555, Filter::Point, false, DepthSource::W, Compare::LessEqual, true, true, 0, false, true},
        {"1555 bilinear modulate W <= inverted alpha tested", TextureFormat::Argb1555, Filter::Bilinear, true, DepthSource::W, Compare::LessEqual, true, true, 0, false, true, false, 1},
        {"1555 bilinear modulate W <= translucent", TextureFormat::Argb1555, Filter::Bilinear, true, DepthSource::W, Compare::LessEqual, false, true, 0, false, false, true},
        {"palette point texture Z < translucent by iterated alpha, tested", TextureFormat::Palette8, Filter::Point, false, DepthSource::Z, Compare::Less, true, true, 0, false, true, true, 2},
        {"palette bilinear modulate no depth translucent by constant", TextureFormat::Palette8, Filter::Bilinear, true, DepthSource::None, Compare::Always, false, true, 0, false, false, true, 3},
        {"palette bilinear modulate W <= added", TextureFormat::Palette8, Filter::Bilinear, true, DepthSource::W, Compare::LessEqual, false, true, 0, false, false, false, 0, raster::BlendFactor::One, raster::BlendFactor::One},
        {"palette bilinear modulate W <= by the colour under it", TextureFormat::Palette8, Filter::Bilinear, true, DepthSource::W, Compare::LessEqual, false, true, 0, false, false, false, 0, raster::BlendFactor::DestinationColour, raster::BlendFactor::One},
        {"1555 point texture W <= over one minus its colour", TextureFormat::Argb1555, Filter::Point, false, DepthSource::W, Compare::LessEqual, false, true, 0, false, false, false, 0, raster::BlendFactor::One, raster::BlendFactor::OneMinusSourceColour},
        {"1555 bilinear modulate W <= one minus alpha over alpha", TextureFormat::Argb1555, Filter::Bilinear, true, DepthSource::W, Compare::LessEqual, false, true, 0, false, false, false, 0, raster::BlendFactor::OneMinusSourceAlpha, raster::BlendFactor::SourceAlpha},
        {"1555 bilinear modulate W <= translucent by texture x iterated", TextureFormat::Argb1555, Filter::Bilinear, true, DepthSource::W, Compare::LessEqual, false, true, 0, false, true, true, 4},
    };
    const Scene scene;
    for (const Case& c : cases) {
        const raster::State state = StateOf(c, scene);
        const Result scalar = Draw(state, raster::SpanLoops::Scalar);
        // Guards against an empty comparison: loops that drew next to nothing would agree whatever
        // they did.
        EXPECT_GT(scalar.counters.pixelsOut, 500u) << c.name;
        // Where a test can reject pixels, some must in fact be rejected, or the masking in the
        // loops would go untried. Rows with Always and no alpha test have nothing to reject.
        if (c.test != raster::Compare::Always || c.alphaTest) {
            EXPECT_GT(scalar.counters.pixelsIn, scalar.counters.pixelsOut) << c.name << ": some pixels fail";
        }
        for (raster::SpanLoops loops : {raster::SpanLoops::Sse2, raster::SpanLoops::Avx2}) {
            // The enumerators rise with the instruction set, so this skips loops the machine can't
            // run.
            if (loops > raster::GetBestSpanLoops()) continue;
            const Result vector = Draw(state, loops);
            const std::string name = std::string(c.name) + (loops == raster::SpanLoops::Sse2 ? " SSE2" : " AVX2");
            // Fogged rows and those with GreaterEqual must fall back to the pixel loop; the others
            // must get a loop of their own. Without this check a loop that was never chosen would
            // pass, as the pixel loop would be compared with itself.
            EXPECT_EQ(vector.vectorLoop, !c.fog && c.test != raster::Compare::GreaterEqual) << name;
            EXPECT_EQ(vector.colour, scalar.colour) << name;
            EXPECT_EQ(vector.depth, scalar.depth) << name;
            // The counts are compared too, since a pixel rejected for the wrong reason leaves the
            // same bytes in both buffers.
            EXPECT_EQ(vector.counters.pixelsIn, scalar.counters.pixelsIn) << name;
            EXPECT_EQ(vector.counters.depthFailed, scalar.counters.depthFailed) << name;
            EXPECT_EQ(vector.counters.alphaFailed, scalar.counters.alphaFailed) << name;
            EXPECT_EQ(vector.counters.pixelsOut, scalar.counters.pixelsOut) << name;
        }
    }
}

}  // namespace
