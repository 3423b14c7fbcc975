// What the rasterizer makes of one pixel: the W depth format, depth and alpha tests, the
// combine units, texture filtering and fog, and the same bytes whatever rounding mode the
// caller runs in.
#include <gtest/gtest.h>

#include <cfenv>
#include <cstdint>
#include <vector>

#include "../../src/host/raster/raster.h"

namespace raster = host::raster;
using raster::CombineFactor;
using raster::CombineFunction;
using raster::CombineSource;
using raster::Compare;

namespace {

// Drops the low three, two and three bits of the channels, so 200, 100, 0 packs as 25, 25, 0. A
// result that is off only within those bits still matches the expected value.
constexpr uint16_t Rgb565(int r, int g, int b) { return uint16_t(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)); }

// After the position come z = 0, 1/w, the iterated red, green, blue and alpha (200, 100, 0, 128)
// and zero texture coordinates. Several tests need this colour to pack to something other than 0,
// the value a cleared pixel holds.
raster::Vertex Point(float x, float y, float oow = 1.0f) {
    return {x, y, 0.0f, oow, 200.0f, 100.0f, 0.0f, 128.0f, 0.0f, 0.0f};
}

// A small target with a depth buffer.
struct Buffers {
    static constexpr int kSize = 8;
    std::vector<uint16_t> colour = std::vector<uint16_t>(kSize * kSize, 0);
    // 0xffff is the largest depth, so a pixel left alone can be told from one that received a
    // nearer value.
    std::vector<uint16_t> depth = std::vector<uint16_t>(kSize * kSize, 0xffff);
    // The target carries bare pointers into the two vectors, so it is good only while this object
    // lives and neither vector is resized.
    raster::Target Target() { return {colour.data(), depth.data(), kSize, kSize, kSize}; }
};

// The default state with the clip rectangle opened to the full 8 by 8 target. A test sets the
// fields it is about and leaves the rest to the defaults of State.
raster::State Plain() {
    raster::State state;
    state.clip = {0, 0, Buffers::kSize, Buffers::kSize};
    return state;
}

// The top four bits hold the power of two and the low twelve the fraction, cut off and not
// rounded. 4.5 is 4 x 1.125, so exponent 2 and 0.125 x 4096 = 0x200 make 0x2200. 65535 has
// exponent 15 and a fraction of 4095.875, cut to 4095, which gives 0xffff. 0.5 is held at 0, and
// 65536 and 1e30 at 0xffff.
TEST(RasterPixel, WDepthIsTheFloatingPointFormOfW) {
    const std::pair<float, uint16_t> cases[] = {
        {0.5f, 0x0000}, {1.0f, 0x0000}, {1.5f, 0x0800},     {2.0f, 0x1000},     {3.0f, 0x1800},
        {4.0f, 0x2000}, {4.5f, 0x2200}, {32768.0f, 0xf000}, {65535.0f, 0xffff}, {65536.0f, 0xffff},
        {1e30f, 0xffff},
    };
    for (const auto& [w, depth] : cases) EXPECT_EQ(raster::DepthOfW(w), depth) << w;
    uint16_t previous = 0;
    // Steps of 0.1 percent pass through the powers of two and the clamp at 65536, where a fraction
    // carried wrongly into the exponent would make the depth fall. Equal neighbours are allowed,
    // as the largest values share 0xffff.
    for (float w = 1.0f; w < 70000.0f; w *= 1.001f) {
        ASSERT_GE(raster::DepthOfW(w), previous) << w;
        previous = raster::DepthOfW(w);
    }
}

// Whether a compare function lets through w = 2, 4 and 8 when the stored depth is that of w = 4.
struct DepthCase {
    Compare compare;
    bool nearer, equal, farther;
};

TEST(RasterPixel, DepthTestComparesWithTheStoredValue) {
    const DepthCase cases[] = {
        {Compare::Never, false, false, false},     {Compare::Less, true, false, false},
        {Compare::Equal, false, true, false},      {Compare::LessEqual, true, true, false},
        {Compare::Greater, false, false, true},    {Compare::NotEqual, true, false, true},
        {Compare::GreaterEqual, false, true, true}, {Compare::Always, true, true, true},
    };
    for (const DepthCase& c : cases) {
        Buffers buffers;
        std::fill(buffers.depth.begin(), buffers.depth.end(), uint16_t(0x2000));  // w = 4
        raster::State state = Plain();
        state.depth = raster::DepthSource::W;
        state.depthTest = c.compare;
        state.depthWrite = true;
        const raster::Pipeline pipeline = raster::Prepare(state);
        raster::Counters counters;
        // Each point goes to a pixel of its own, so each meets the untouched 0x2000 and no write
        // affects the next test. 1/w is a power of two, so w comes back exactly and the depths are
        // 0x1000, 0x2000 and 0x3000.
        raster::DrawPoint(buffers.Target(), pipeline, Point(0, 0, 0.5f), &counters);   // w = 2
        raster::DrawPoint(buffers.Target(), pipeline, Point(1, 0, 0.25f), &counters);  // w = 4
        raster::DrawPoint(buffers.Target(), pipeline, Point(2, 0, 0.125f), &counters); // w = 8
        EXPECT_EQ(buffers.depth[0], c.nearer ? 0x1000 : 0x2000) << int(c.compare);
        // A colour other than 0 means the pixel passed. The equal case is judged by colour alone,
        // because writing 0x2000 over 0x2000 leaves no trace.
        EXPECT_EQ(buffers.colour[0] != 0, c.nearer) << int(c.compare);
        EXPECT_EQ(buffers.colour[1] != 0, c.equal) << int(c.compare);
        EXPECT_EQ(buffers.depth[2], c.farther ? 0x3000 : 0x2000) << int(c.compare);
        EXPECT_EQ(counters.pixelsIn, 3u);
        // No alpha test is set, so a pixel that enters either fails on depth or is counted as
        // written.
        EXPECT_EQ(counters.depthFailed + counters.pixelsOut, 3u);
        EXPECT_EQ(counters.pixelsOut, unsigned(c.nearer + c.equal + c.farther));
    }
}

// One State runs through four draws, each to its own pixel, and a setting holds until it is
// changed. Colour writes, for example, stay off for both draws with the Z source.
TEST(RasterPixel, MasksKeepColourOrDepthAsTheyWere) {
    Buffers buffers;
    raster::State state = Plain();
    state.depth = raster::DepthSource::W;
    state.depthTest = Compare::Always;
    state.depthWrite = false;
    raster::DrawPoint(buffers.Target(), raster::Prepare(state), Point(0, 0, 0.5f), nullptr);
    EXPECT_EQ(buffers.colour[0], Rgb565(200, 100, 0));
    EXPECT_EQ(buffers.depth[0], 0xffff);
    state.depthWrite = true;
    state.colourWrite = false;
    // The bias counts in units of the stored 16-bit value: w = 2 gives 0x1000, and 16 less is
    // 0x0ff0.
    state.depthBias = -16;
    raster::DrawPoint(buffers.Target(), raster::Prepare(state), Point(1, 0, 0.5f), nullptr);
    EXPECT_EQ(buffers.colour[1], 0);
    EXPECT_EQ(buffers.depth[1], 0x1000 - 16);
    // The linear depth source takes z as it is, the bias added and the sum clamped.
    state.depth = raster::DepthSource::Z;
    state.depthBias = 100;
    raster::Vertex v = Point(2, 0);
    // 65500 + 100 = 65600 is past the 16-bit range. Without the clamp it would wrap to 64, a depth
    // close to the viewer.
    v.z = 65500.0f;
    raster::DrawPoint(buffers.Target(), raster::Prepare(state), v, nullptr);
    EXPECT_EQ(buffers.depth[2], 0xffff);
    v = Point(3, 0);
    // The fraction is dropped: 1234.75 with the bias of 100 is stored as 1334, where rounding to
    // nearest would give 1335.
    v.z = 1234.75f;
    raster::DrawPoint(buffers.Target(), raster::Prepare(state), v, nullptr);
    EXPECT_EQ(buffers.depth[3], 1334);
}

// The combine lists function, factor, local source, other source and the invert flag, in that
// order. The expected r, g and b are 8-bit values, before they are packed to 565.
struct CombineCase {
    const char* name;
    raster::Combine combine;
    int r, g, b;
};

// Iterated (200, 100, 0, alpha 128), constant (50, 150, 250, alpha 64), texel (132, 66, 255,
// alpha 255). A factor f scales by (f + f / 128) / 256, rounded: x f' + 128 >> 8.
TEST(RasterPixel, ColourCombineFunctionsAndFactors) {
    using F = CombineFunction;
    using K = CombineFactor;
    constexpr CombineSource I = CombineSource::Iterated, T = CombineSource::Texture, C = CombineSource::Constant;
    // In "texture times iterated" the red factor 200 becomes 201, and 132 x 201 + 128 >> 8 is 104.
    // The added one lets a factor of 255 scale by exactly 256 / 256. Negative products shift
    // downward: red in "blend by local alpha" is (132 - 200) x 129 + 128 >> 8 = -34, and 200 - 34
    // = 166. Sums are held to 0..255, as 67 + 200 is in "add local, saturated".
    const CombineCase cases[] = {
        {"iterated", {F::Local, K::Zero, I, C, false}, 200, 100, 0},
        {"constant", {F::Local, K::Zero, C, C, false}, 50, 150, 250},
        {"texture", {F::ScaleOther, K::One, I, T, false}, 132, 66, 255},
        {"texture times iterated", {F::ScaleOther, K::Local, I, T, false}, 104, 26, 0},
        {"by texture alpha", {F::ScaleOther, K::TextureAlpha, I, C, false}, 50, 150, 250},
        {"by other alpha", {F::ScaleOther, K::OtherAlpha, I, C, false}, 13, 38, 63},
        {"by one minus other alpha", {F::ScaleOther, K::OneMinusOtherAlpha, I, C, false}, 38, 113, 188},
        {"by one minus texture alpha", {F::ScaleOther, K::OneMinusTextureAlpha, I, C, false}, 0, 0, 0},
        {"by one minus local", {F::ScaleOther, K::OneMinusLocal, I, T, false}, 28, 40, 255},
        {"add local, saturated", {F::ScaleOtherAddLocal, K::LocalAlpha, I, T, false}, 255, 133, 128},
        {"add local alpha", {F::ScaleOtherAddLocalAlpha, K::Zero, I, T, false}, 128, 128, 128},
        {"minus local, clamped", {F::ScaleOtherMinusLocal, K::One, I, T, false}, 0, 0, 255},
        {"blend by local alpha", {F::ScaleOtherMinusLocalAddLocal, K::LocalAlpha, I, T, false}, 166, 83, 128},
        {"minus local add local alpha", {F::ScaleOtherMinusLocalAddLocalAlpha, K::One, C, T, false}, 146, 0, 69},
        {"minus local add local", {F::ScaleMinusLocalAddLocal, K::OneMinusLocalAlpha, C, T, false}, 13, 38, 63},
        {"minus local add its alpha", {F::ScaleMinusLocalAddLocalAlpha, K::One, I, T, false}, 0, 28, 128},
        {"local alpha", {F::LocalAlpha, K::Zero, C, C, false}, 64, 64, 64},
        {"inverted", {F::Local, K::Zero, I, C, true}, 55, 155, 255},
        {"zero inverted", {F::Zero, K::Zero, I, C, true}, 255, 255, 255},
    };
    // One texel, read wherever the point samples.
    const uint8_t texel[2] = {uint8_t((8 << 5) | 31), uint8_t(0x80 | (16 << 2) | (8 >> 3))};
    for (const CombineCase& c : cases) {
        Buffers buffers;
        raster::State state = Plain();
        state.colour = c.combine;
        // Alpha sits in the top byte, then red, green and blue: 0x40, 0x32, 0x96 and 0xfa are the
        // 64, 50, 150 and 250 the table counts on.
        state.constant = 0x403296fa;
        // Sizes are powers of two, so 0, 0 means one texel by one. Its 5-bit channels widen by
        // repeating their top bits: 16 becomes 128 + 4 = 132 and 8 becomes 64 + 2 = 66.
        state.texture = {texel, raster::TextureFormat::Argb1555, 0, 0};
        raster::DrawPoint(buffers.Target(), raster::Prepare(state), Point(0, 0), nullptr);
        EXPECT_EQ(buffers.colour[0], Rgb565(c.r, c.g, c.b)) << c.name;
    }
}

struct AlphaCase {
    const char* name;
    raster::Combine combine;
    uint16_t texel;
    int alpha;
};

// The alpha a unit makes, found exactly: "greater than alpha - 1" passes, "greater than alpha"
// does not.
TEST(RasterPixel, AlphaCombineAsTheAlphaTestSeesIt) {
    using F = CombineFunction;
    using K = CombineFactor;
    constexpr CombineSource I = CombineSource::Iterated, T = CombineSource::Texture, C = CombineSource::Constant;
    // The constant's alpha is 0xbb = 187, and 255 - 187 = 68 is 0x44. The sum is clamped before it
    // is inverted: 255 + 187 is held at 255 and ends as 0. In "iterated by constant" the factor
    // 187 becomes 188, and 128 x 188 + 128 >> 8 is 94.
    const AlphaCase cases[] = {
        {"iterated", {F::Local, K::Zero, I, C, false}, 0x0000, 128},
        {"opaque texel, inverted", {F::ScaleOther, K::One, I, T, true}, 0x7fff, 255},
        {"transparent texel, inverted", {F::ScaleOther, K::One, I, T, true}, 0x8000, 0},
        {"constant, inverted", {F::ScaleOther, K::One, I, C, true}, 0x0000, 0x44},
        {"texel plus constant, inverted", {F::ScaleOtherAddLocal, K::One, C, T, true}, 0x0000, 0x44},
        {"transparent plus constant, inverted", {F::ScaleOtherAddLocal, K::One, C, T, true}, 0x8000, 0},
        {"iterated by constant", {F::ScaleOther, K::LocalAlpha, C, I, false}, 0x0000, 94},
    };
    for (const AlphaCase& c : cases) {
        // The low byte comes first, so the alpha bit is the top bit of the second byte. 0x7fff has
        // alpha 0 and ends as 255 once inverted; 0x8000 has 255 and ends as 0.
        const uint8_t texel[2] = {uint8_t(c.texel), uint8_t(c.texel >> 8)};
        for (const int reference : {c.alpha - 1, c.alpha}) {
            // An expected alpha of 0 has no reference below it, and -1 would turn into 255 as a
            // byte. Such a row checks only the rejection.
            if (reference < 0) continue;
            Buffers buffers;
            raster::State state = Plain();
            state.alpha = c.combine;
            state.constant = 0xbb000000;
            state.texture = {texel, raster::TextureFormat::Argb1555, 0, 0};
            state.alphaTest = Compare::Greater;
            state.alphaReference = uint8_t(reference);
            raster::Counters counters;
            raster::DrawPoint(buffers.Target(), raster::Prepare(state), Point(0, 0), &counters);
            EXPECT_EQ(counters.alphaFailed, reference == c.alpha ? 1u : 0u) << c.name << ", reference " << reference;
        }
    }
}

TEST(RasterPixel, BilinearFilteringWeighsNeighboursAcrossTheWrap) {
    // Two texels, black and white; centres at u = 0.5 and 1.5.
    const uint8_t texels[2] = {0, 1};
    const uint32_t palette[256] = {0x000000, 0xffffff};
    raster::State state = Plain();
    state.colour = {CombineFunction::ScaleOther, CombineFactor::One, CombineSource::Iterated, CombineSource::Texture,
                    false};
    state.texture = {texels, raster::TextureFormat::Palette8, 1, 0};
    state.palette = palette;
    state.filter = raster::Filter::Bilinear;
    // The texture repeats every 2 units. At u = 0.25 the left neighbour is the white texel wrapped
    // round, with a weight of 0.25, and 2.25 is the same place one repeat later. 255 x 0.25 =
    // 63.75 is cut to 63; rounding it to 64 would show even after packing, since 63 >> 3 is 7 and
    // 64 >> 3 is 8.
    const std::pair<float, int> cases[] = {{0.5f, 0}, {1.5f, 255}, {1.0f, 127}, {0.25f, 63}, {2.25f, 63}};
    for (const auto& [u, grey] : cases) {
        Buffers buffers;
        raster::Vertex v = Point(0, 0);
        // With 1/w = 1 the coordinate divided by w is the coordinate itself.
        v.sow = u;
        raster::DrawPoint(buffers.Target(), raster::Prepare(state), v, nullptr);
        EXPECT_EQ(buffers.colour[0], Rgb565(grey, grey, grey)) << u;
    }
}

TEST(RasterPixel, FogInterpolatesTheTableBetweenEntries) {
    raster::State state = Plain();
    // The combine unit gives plain black, so the pixel shows nothing but its share of the white
    // fog.
    state.colour = {CombineFunction::Local, CombineFactor::Zero, CombineSource::Constant, CombineSource::Constant,
                    false};
    state.constant = 0;
    state.fog = true;
    state.fogColour = 0xffffff;
    // The entries rise and then fall, so reading the wrong neighbour or weighing from the wrong
    // end changes the result.
    state.fogTable[0] = 0;
    state.fogTable[1] = 200;
    state.fogTable[2] = 100;
    for (int i = 3; i < raster::kFogTableSize; ++i) state.fogTable[i] = 255;
    // w 8 and 10 are entries 0 and 1; 8.51 weighs entry 1 by 65/256; below 8 is entry 0 and
    // far beyond the last entry is the last.
    const std::pair<float, int> cases[] = {{4.0f, 0}, {8.0f, 0}, {10.0f, 200}, {12.0f, 100}, {8.51f, 50}, {1e9f, 255}};
    // For w = 8.51 the way from 8 to 10 is 0.51 / 2, or 65 of 256 steps, and 200 x 65 / 256 = 50.8
    // is cut to 50.
    for (const auto& [w, amount] : cases) {
        Buffers buffers;
        raster::DrawPoint(buffers.Target(), raster::Prepare(state), Point(0, 0, 1.0f / w), nullptr);
        // The amount scales as a combine factor does: 200 becomes 201, and 255 x 201 + 128 >> 8 is
        // 200. 255 becomes 256, so full fog gives exactly the fog colour.
        const int scaled = amount + (amount >> 7);
        const int c = (255 * scaled + 128) >> 8;
        EXPECT_EQ(buffers.colour[0], Rgb565(c, c, c)) << w;
    }
}

// The game runs with rounding toward zero; a frame must not change with that.
TEST(RasterPixel, RoundingModeOfTheCallerChangesNothing) {
    std::vector<uint8_t> texels(64 * 64);
    for (size_t i = 0; i < texels.size(); ++i) texels[i] = uint8_t(i * 37 + (i >> 6) * 11);
    uint32_t palette[256];
    for (int i = 0; i < 256; ++i) palette[i] = uint32_t(i * 0x010203);
    raster::State state;
    state.clip = {0, 0, 64, 64};
    state.colour = {CombineFunction::ScaleOther, CombineFactor::Local, CombineSource::Iterated, CombineSource::Texture,
                    false};
    state.texture = {texels.data(), raster::TextureFormat::Palette8, 6, 6};
    state.palette = palette;
    state.filter = raster::Filter::Bilinear;
    state.depth = raster::DepthSource::W;
    state.depthTest = Compare::LessEqual;
    state.depthWrite = true;
    state.fog = true;
    state.fogColour = 0x808080;
    for (int i = 0; i < raster::kFogTableSize; ++i) state.fogTable[i] = uint8_t(i * 4);
    state.source = raster::BlendFactor::SourceAlpha;
    state.destination = raster::BlendFactor::OneMinusSourceAlpha;
    // Most of these fractions have no exact binary form, so interpolating them has to round. w
    // runs from about 1.1 at a to 77 at b, which brings in the perspective divide.
    const raster::Vertex a{0.3f, 0.7f, 0, 0.9f, 250.3f, 10.1f, 33.3f, 200.7f, 0.1f, 0.2f};
    const raster::Vertex b{63.1f, 5.9f, 0, 0.013f, 3.3f, 240.9f, 100.1f, 17.1f, 1.1f, 0.3f};
    const raster::Vertex c{20.6f, 63.3f, 0, 0.21f, 128.5f, 128.5f, 250.9f, 128.1f, 9.7f, 12.9f};
    const auto draw = [&](int rounding) {
        // A background other than 0 makes the destination count in the blend.
        std::vector<uint16_t> colour(64 * 64, 0x1234), depth(64 * 64, 0xffff);
        const raster::Target target{colour.data(), depth.data(), 64, 64, 64};
        const int saved = std::fegetround();
        // Set before Prepare, so that both the setup and the drawing run in this mode.
        std::fesetround(rounding);
        const raster::Pipeline pipeline = raster::Prepare(state);
        raster::DrawTriangle(target, pipeline, a, b, c, nullptr);
        // The line follows the b-c edge of the triangle, so it is depth tested against and blended
        // with what was just drawn.
        raster::DrawLine(target, pipeline, b, c, nullptr);
        // Put back before returning, so the comparisons and later tests run in the mode they
        // started with.
        std::fesetround(saved);
        // With the depth appended, one comparison of vectors covers both buffers.
        colour.insert(colour.end(), depth.begin(), depth.end());
        return colour;
    };
    const std::vector<uint16_t> nearest = draw(FE_TONEAREST);
    EXPECT_EQ(draw(FE_TOWARDZERO), nearest);
    EXPECT_EQ(draw(FE_UPWARD), nearest);
}

}  // namespace
