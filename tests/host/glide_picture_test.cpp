// Scenes drawn through "glide2x.dll" as the game reaches it, compared with the expected
// pictures in tests/pictures; the pixel values asserted beside each comparison are worked out
// by hand from the library's documented arithmetic.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <vector>

#include "support/picture.h"
#include "support/scene_kit.h"

namespace {

using namespace scene_kit;

GrVertex At(float x, float y, uint32_t rgb = 0xffffff, float alpha = 255.0f, float oow = 1.0f) {
    return SceneVertex(x, y, rgb, alpha, oow);
}

class GlidePicture : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(LoadGlide(&gr));
        gr.grGlideInit();
        ASSERT_EQ(gr.grSstWinOpen(0, GR_RESOLUTION_320x240, GR_REFRESH_60Hz, GR_COLORFORMAT_ARGB,
                                  GR_ORIGIN_UPPER_LEFT, 2, 1),
                  FXTRUE);
        scene.ResetDrawState();
    }

    void TearDown() override {
        gr.grSstWinClose();
        gr.grGlideShutdown();
    }

    // The top-left corner of the back buffer.
    Picture Frame(int width = 64, int height = 64) {
        GrLfbInfo_t info{};
        info.size = sizeof info;
        EXPECT_EQ(gr.grLfbLock(GR_LFB_READ_ONLY, GR_BUFFER_BACKBUFFER, GR_LFBWRITEMODE_565, GR_ORIGIN_UPPER_LEFT,
                               FXFALSE, &info),
                  FXTRUE);
        Picture picture = CopyPicture(static_cast<const uint16_t*>(info.lfbPtr), int(info.strideInBytes / 2), 0, 0,
                                      width, height);
        gr.grLfbUnlock(GR_LFB_READ_ONLY, GR_BUFFER_BACKBUFFER);
        return picture;
    }

    uint16_t Depth(int x, int y) {
        GrLfbInfo_t info{};
        info.size = sizeof info;
        EXPECT_EQ(gr.grLfbLock(GR_LFB_READ_ONLY, GR_BUFFER_AUXBUFFER, GR_LFBWRITEMODE_565, GR_ORIGIN_UPPER_LEFT,
                               FXFALSE, &info),
                  FXTRUE);
        const uint16_t value = static_cast<const uint16_t*>(info.lfbPtr)[y * int(info.strideInBytes / 2) + x];
        gr.grLfbUnlock(GR_LFB_READ_ONLY, GR_BUFFER_AUXBUFFER);
        return value;
    }

    void Rectangle(float x0, float y0, float x1, float y1, uint32_t rgb, float alpha = 255.0f, float oow = 1.0f) {
        scene.Rectangle(x0, y0, x1, y1, rgb, alpha, oow);
    }

    void TextureOnly() { scene.TextureOnly(); }

    // Textures replace the iterated colour unless a test combines them.
    void LoadPage(GrEnum format, void* texels) {
        scene.LoadPage(format, texels);
        gr.grTexCombineFunction(GR_TMU0, GR_TEXTURECOMBINE_DECAL);
    }

    void TexturedSquare(float x0, float y0, float x1, float y1, uint32_t rgb = 0xffffff) {
        scene.TexturedSquare(x0, y0, x1, y1, rgb);
    }

    Glide gr;
    SceneDrawer<Glide> scene{&gr, 1.0f};
};

TEST_F(GlidePicture, FlatTriangleFollowsTheTopLeftRule) {
    const GrVertex a = At(8, 8, 0xff0000), b = At(56, 8, 0xff0000), c = At(8, 56, 0xff0000);
    gr.grDrawTriangle(&a, &b, &c);
    const Picture frame = Frame();
    EXPECT_TRUE(MatchesPicture("glide_flat", frame));
    EXPECT_EQ(frame.At(20, 20), kRed);
    // The corner pixel's centre is inside; the top and left edges belong to the triangle.
    EXPECT_EQ(frame.At(8, 8), kRed);
    EXPECT_EQ(frame.At(8, 40), kRed);
    EXPECT_EQ(frame.At(7, 20), kBlack);
    EXPECT_EQ(frame.At(20, 7), kBlack);
    // Centres on the hypotenuse (x + y + 1 = 64), a right edge, are outside.
    EXPECT_EQ(frame.At(54, 8), kRed);
    EXPECT_EQ(frame.At(55, 8), kBlack);
    EXPECT_EQ(frame.At(8, 55), kBlack);
}

TEST_F(GlidePicture, GouraudInterpolatesVertexColours) {
    const GrVertex a = At(0, 0, 0xff0000), b = At(64, 0, 0x00ff00), c = At(0, 64, 0x0000ff);
    gr.grDrawTriangle(&a, &b, &c);
    const Picture frame = Frame();
    EXPECT_TRUE(MatchesPicture("glide_gouraud", frame));
    // At (16.5, 16.5): red 255 x 31/64 = 123.5, green and blue 255 x 16.5/64 = 65.7, truncated.
    EXPECT_EQ(frame.At(16, 16), Rgb565(123, 65, 65));
}

TEST_F(GlidePicture, PalettedTextureLooksUpThePaletteWhenDrawn) {
    // A checker of 32-texel cells in palette indices 1 and 2.
    std::vector<uint8_t> page(256 * 256);
    for (int v = 0; v < 256; ++v)
        for (int u = 0; u < 256; ++u) page[v * 256 + u] = ((u >> 5) + (v >> 5)) & 1 ? 1 : 2;
    FxU32 palette[256] = {};
    palette[1] = 0xff0000;
    palette[2] = 0x0000ff;
    gr.grTexDownloadTable(GR_TMU0, GR_TEXTABLE_PALETTE, palette);
    LoadPage(GR_TEXFMT_P_8, page.data());
    TextureOnly();
    gr.grClipWindow(0, 0, 32, 32);
    TexturedSquare(0, 0, 64, 64);
    palette[1] = 0x00ff00;
    gr.grTexDownloadTable(GR_TMU0, GR_TEXTABLE_PALETTE, palette);
    gr.grClipWindow(32, 0, 64, 32);
    TexturedSquare(0, 0, 64, 64);
    // Texture times the vertex colour.
    gr.grColorCombine(GR_COMBINE_FUNCTION_SCALE_OTHER, GR_COMBINE_FACTOR_LOCAL, GR_COMBINE_LOCAL_ITERATED,
                      GR_COMBINE_OTHER_TEXTURE, FXFALSE);
    gr.grClipWindow(0, 32, 64, 64);
    TexturedSquare(0, 0, 64, 64, 0x808080);

    const Picture frame = Frame();
    EXPECT_TRUE(MatchesPicture("glide_paletted", frame));
    // Four texels a pixel: a cell is 8 pixels.
    EXPECT_EQ(frame.At(4, 4), kBlue);
    EXPECT_EQ(frame.At(12, 4), kRed);
    EXPECT_EQ(frame.At(44, 4), kGreen);  // index 1 after the second palette
    // 255 x (128 + 1) / 256 = 128.5: 128 of the green channel, 0x0400 in 5-6-5.
    EXPECT_EQ(frame.At(12, 36), Rgb565(0, 128, 0));
    EXPECT_EQ(frame.At(4, 36), Rgb565(0, 0, 128));
}

// Texel index i shown losslessly in 5-6-5: red carries its top five bits, green the low three.
uint32_t EncodedIndex(int i) { return uint32_t((i & ~7) << 16) | uint32_t(((i & 7) << 5) << 8); }
int DecodedIndex(uint16_t pixel) { return ((pixel >> 11) << 3) | (((pixel >> 5) & 63) >> 3); }

TEST_F(GlidePicture, TexturesArePerspectiveCorrect) {
    std::vector<uint8_t> page(256 * 256);
    for (int v = 0; v < 256; ++v)
        for (int u = 0; u < 256; ++u) page[v * 256 + u] = uint8_t(u);
    FxU32 palette[256];
    for (int i = 0; i < 256; ++i) palette[i] = EncodedIndex(i);
    gr.grTexDownloadTable(GR_TMU0, GR_TEXTABLE_PALETTE, palette);
    LoadPage(GR_TEXFMT_P_8, page.data());
    TextureOnly();
    // The right edge four times as far as the left.
    const GrVertex quad[4] = {Mapped(At(0, 0, 0xffffff, 255, 1.0f), 0, 0), Mapped(At(64, 0, 0xffffff, 255, 0.25f), 256, 0),
                              Mapped(At(64, 64, 0xffffff, 255, 0.25f), 256, 256),
                              Mapped(At(0, 64, 0xffffff, 255, 1.0f), 0, 256)};
    gr.grDrawPolygonVertexList(4, quad);
    const Picture frame = Frame();
    EXPECT_TRUE(MatchesPicture("glide_perspective", frame));
    // At a fraction f of the width, s = 64 f / (1 - 0.75 f): the middle of the screen shows
    // texel 51, not the affine 128.
    for (const int x : {8, 31, 32, 56}) {
        const double f = (x + 0.5) / 64.0;
        EXPECT_EQ(DecodedIndex(frame.At(x, 20)), int(64.0 * f / (1.0 - 0.75 * f))) << "column " << x;
    }
}

TEST_F(GlidePicture, TransparentTexelsFailTheAlphaTest) {
    // The left half of the page opaque green (alpha bit clear), the right half red with the
    // bit set, which the game uses for transparent texels.
    std::vector<uint16_t> page(256 * 256);
    for (int v = 0; v < 256; ++v)
        for (int u = 0; u < 256; ++u) page[v * 256 + u] = u < 128 ? 0x03e0 : 0xfc00;
    LoadPage(GR_TEXFMT_ARGB_1555, page.data());
    TextureOnly();
    gr.grAlphaCombine(GR_COMBINE_FUNCTION_SCALE_OTHER, GR_COMBINE_FACTOR_ONE, GR_COMBINE_LOCAL_ITERATED,
                      GR_COMBINE_OTHER_TEXTURE, FXTRUE);
    gr.grAlphaTestFunction(GR_CMP_GREATER);
    gr.grAlphaTestReferenceValue(130);
    gr.grBufferClear(0x808080, 0, 0xffff);
    gr.grSstResetPerfStats();
    TexturedSquare(0, 0, 64, 64);

    const Picture frame = Frame();
    EXPECT_TRUE(MatchesPicture("glide_alpha_texture", frame));
    EXPECT_EQ(frame.At(10, 10), kGreen);
    EXPECT_EQ(frame.At(50, 10), kGrey);
    GrSstPerfStats_t stats{};
    gr.grSstPerfStats(&stats);
    EXPECT_EQ(stats.pixelsIn, 64u * 64u);
    EXPECT_EQ(stats.aFuncFail, 32u * 64u);
    EXPECT_EQ(stats.pixelsOut, 32u * 64u);
}

TEST_F(GlidePicture, AlphaTestComparesIteratedAlphaWithTheReference) {
    // Alpha rises from 0 at the left edge to 255 at the right: at column x it is
    // 255 (x + 0.5) / 64, so 129 at column 32 and 133 at column 33.
    gr.grAlphaTestReferenceValue(130);
    const auto ramp = [&](float y0, float y1) {
        const GrVertex quad[4] = {At(0, y0, 0xffffff, 0), At(64, y0, 0xffffff, 255), At(64, y1, 0xffffff, 255),
                                  At(0, y1, 0xffffff, 0)};
        gr.grDrawPolygonVertexList(4, quad);
    };
    gr.grAlphaTestFunction(GR_CMP_GREATER);
    ramp(0, 32);
    gr.grAlphaTestFunction(GR_CMP_LESS);
    ramp(32, 64);
    const Picture frame = Frame();
    EXPECT_TRUE(MatchesPicture("glide_alpha_test", frame));
    EXPECT_EQ(frame.At(32, 10), kBlack);
    EXPECT_EQ(frame.At(33, 10), 0xffff);
    EXPECT_EQ(frame.At(32, 40), 0xffff);
    EXPECT_EQ(frame.At(33, 40), kBlack);
}

TEST_F(GlidePicture, TableFogBlendsTowardTheFogColourByW) {
    GrFog_t table[GR_FOG_TABLE_SIZE];
    gr.guFogGenerateExp(table, 0.001f);
    // 255 (1 - exp(-0.001 w)) rounded, at w = 16, 256, 320 and 4096 (entries 4, 20, 21, 36).
    EXPECT_EQ(table[4], 4);
    EXPECT_EQ(table[20], 58);
    EXPECT_EQ(table[21], 70);
    EXPECT_EQ(table[36], 251);
    gr.grFogTable(table);
    gr.grFogColorValue(0x808080);
    gr.grFogMode(GR_FOG_WITH_TABLE);
    // 288.125 lies (just over) halfway between entries 20 and 21.
    const float ws[] = {16, 256, 288.125f, 4096};
    for (int i = 0; i < 4; ++i) Rectangle(16.0f * i, 0, 16.0f * (i + 1), 64, 0xffffff, 255, 1.0f / ws[i]);

    const Picture frame = Frame();
    EXPECT_TRUE(MatchesPicture("glide_fog", frame));
    // White moved toward grey by f: (255 (256 - f') + 128 f' + 128) / 256 with f' = f + f / 128.
    const auto fogged = [](int f) {
        const int scaled = f + (f >> 7);
        const int c = (255 * (256 - scaled) + 128 * scaled + 128) >> 8;
        return Rgb565(c, c, c);
    };
    EXPECT_EQ(frame.At(8, 8), fogged(4));
    EXPECT_EQ(frame.At(24, 8), fogged(58));
    EXPECT_EQ(frame.At(40, 8), fogged((58 + 70) / 2));
    EXPECT_EQ(frame.At(56, 8), fogged(251));
    EXPECT_EQ(frame.At(56, 8), kGrey);
}

struct BlendCase {
    GrEnum source, destination;
    uint32_t rgb;
    uint16_t expected;
};

TEST_F(GlidePicture, BlendFactorPairsOverAKnownBackground) {
    // Over 0x808080 (132, 130, 132 as read back), red or grey of alpha 64 (factor 64/256).
    const BlendCase cases[] = {
        {GR_BLEND_ONE, GR_BLEND_ZERO, 0xff0000, 0xf800},
        {GR_BLEND_ONE, GR_BLEND_ONE, 0xff0000, 0xfc10},
        {GR_BLEND_ONE, GR_BLEND_ONE, 0x808080, 0xffff},  // grey plus grey saturates
        {GR_BLEND_SRC_ALPHA, GR_BLEND_ONE_MINUS_SRC_ALPHA, 0xff0000, 0xa30c},  // 163, 98, 99
        {GR_BLEND_ZERO, GR_BLEND_ONE_MINUS_SRC_COLOR, 0xff0000, 0x0410},
        {GR_BLEND_ZERO, GR_BLEND_ONE_MINUS_SRC_ALPHA, 0xff0000, 0x630c},  // 99, 98, 99
        {GR_BLEND_ZERO, GR_BLEND_SRC_ALPHA, 0xff0000, 0x2104},            // 33, 33, 33
        {GR_BLEND_ZERO, GR_BLEND_SRC_COLOR, 0xff0000, 0x8000},
        {GR_BLEND_DST_COLOR, GR_BLEND_ZERO, 0xff0000, 0x8000},            // 255 x 133 / 256
        {GR_BLEND_ONE_MINUS_DST_COLOR, GR_BLEND_ZERO, 0xff0000, 0x7800},  // 255 x 123 / 256
        {GR_BLEND_DST_ALPHA, GR_BLEND_ONE_MINUS_DST_ALPHA, 0xff0000, 0xf800},
        {GR_BLEND_ZERO, GR_BLEND_ONE, 0xff0000, kGrey},
    };
    gr.grBufferClear(0x808080, 0, 0xffff);
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const float x = 16.0f * (i % 4), y = 16.0f * (i / 4);
        gr.grAlphaBlendFunction(cases[i].source, cases[i].destination, GR_BLEND_ONE, GR_BLEND_ZERO);
        Rectangle(x + 2, y + 2, x + 14, y + 14, cases[i].rgb, 64);
    }
    const Picture frame = Frame(64, 48);
    EXPECT_TRUE(MatchesPicture("glide_blend", frame));
    for (int i = 0; i < int(std::size(cases)); ++i)
        EXPECT_EQ(frame.At(16 * (i % 4) + 8, 16 * (i / 4) + 8), cases[i].expected)
            << "source " << cases[i].source << ", destination " << cases[i].destination;
}

TEST_F(GlidePicture, DepthBiasMovesASurfaceInFront) {
    gr.grDepthBufferMode(GR_DEPTHBUFFER_WBUFFER);
    gr.grDepthBufferFunction(GR_CMP_LESS);
    Rectangle(0, 0, 64, 64, 0x0000ff, 255, 0.25f);
    // The same depth again: not less, unless the bias brings it nearer (or pushes it behind).
    Rectangle(0, 0, 32, 32, 0xff0000, 255, 0.25f);
    gr.grDepthBiasLevel(-1);
    Rectangle(32, 0, 64, 32, 0xff0000, 255, 0.25f);
    gr.grDepthBiasLevel(16);
    gr.grDepthBufferFunction(GR_CMP_GREATER);
    Rectangle(0, 32, 32, 64, 0x00ff00, 255, 0.25f);
    gr.grDepthBiasLevel(0);
    Rectangle(32, 32, 64, 64, 0x00ff00, 255, 0.25f);

    const Picture frame = Frame();
    EXPECT_TRUE(MatchesPicture("glide_depth_bias", frame));
    EXPECT_EQ(frame.At(10, 10), kBlue);
    EXPECT_EQ(frame.At(50, 10), kRed);
    EXPECT_EQ(frame.At(10, 50), kGreen);
    EXPECT_EQ(frame.At(50, 50), kBlue);
    // w = 4 is exponent 2 with an empty mantissa: 0x2000; the bias is part of what is stored.
    EXPECT_EQ(Depth(10, 10), 0x2000);
    EXPECT_EQ(Depth(50, 10), 0x1fff);
    EXPECT_EQ(Depth(10, 50), 0x2010);
}

TEST_F(GlidePicture, ClipWindowScissorsDrawingAndClears) {
    gr.grClipWindow(8, 8, 40, 40);
    gr.grBufferClear(0x808080, 0, 0xffff);
    gr.grClipWindow(16, 16, 56, 56);
    const GrVertex a = At(-10, -10, 0xff0000), b = At(200, -10, 0xff0000), c = At(-10, 200, 0xff0000);
    gr.grDrawTriangle(&a, &b, &c);
    const Picture frame = Frame();
    EXPECT_TRUE(MatchesPicture("glide_clip", frame));
    EXPECT_EQ(frame.At(7, 7), kBlack);
    EXPECT_EQ(frame.At(8, 8), kGrey);
    EXPECT_EQ(frame.At(15, 15), kGrey);
    EXPECT_EQ(frame.At(16, 16), kRed);
    EXPECT_EQ(frame.At(55, 55), kRed);
    EXPECT_EQ(frame.At(56, 56), kBlack);
    EXPECT_EQ(frame.At(39, 39), kRed);
    EXPECT_EQ(frame.At(45, 20), kRed);
    EXPECT_EQ(frame.At(45, 7), kBlack);
}

TEST_F(GlidePicture, VerticesFarOffScreenAreClipped) {
    gr.grClipWindow(0, 0, 64, 64);
    // Edges from (8, 8) and (8, 56) to a vertex 1e30 pixels to the right: a band between rows
    // 8 and 56 from column 8 on.
    const GrVertex a = At(8, 8, 0xff0000), far = At(1e30f, 32, 0xff0000), c = At(8, 56, 0xff0000);
    gr.guDrawTriangleWithClip(&a, &far, &c);
    // Two vertices 1e30 up and down on the left, meeting at (30, 32): a wedge whose edges run
    // along y = x + 2 and y = 62 - x.
    const GrVertex d = At(-1e30f, -1e30f, 0x0000ff), e = At(30, 32, 0x0000ff), f = At(-1e30f, 1e30f, 0x0000ff);
    gr.guDrawTriangleWithClip(&d, &e, &f);

    const Picture frame = Frame();
    EXPECT_TRUE(MatchesPicture("glide_far_vertex", frame));
    EXPECT_EQ(frame.At(63, 8), kRed);
    EXPECT_EQ(frame.At(63, 55), kRed);
    EXPECT_EQ(frame.At(63, 56), kBlack);
    EXPECT_EQ(frame.At(63, 7), kBlack);
    EXPECT_EQ(frame.At(40, 32), kRed);
    EXPECT_EQ(frame.At(10, 32), kBlue);
    EXPECT_EQ(frame.At(0, 3), kBlue);
    EXPECT_EQ(frame.At(0, 1), kBlack);
    EXPECT_EQ(frame.At(0, 60), kBlue);
    EXPECT_EQ(frame.At(0, 62), kBlack);
    // Nothing outside the clip window was touched.
    const Picture screen = Frame(320, 240);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            if (x < 64 && y < 64) continue;
            ASSERT_EQ(screen.At(x, y), kBlack) << x << ", " << y;
        }
}

TEST_F(GlidePicture, LinesInterpolateColourAndDepth) {
    gr.grDepthBufferMode(GR_DEPTHBUFFER_WBUFFER);
    gr.grDepthBufferFunction(GR_CMP_LESS);
    // A wall at w = 4 over the right half.
    Rectangle(32, 0, 64, 64, 0x0000ff, 255, 0.25f);
    // From black at w = 1 to red at w = 16. Column x is at t = (x + 0.5) / 64 along it, where
    // oow = 1 - 15 t / 16: in front of the wall while oow is above 1/4, up to column 50.
    const GrVertex a = At(0, 4.5f, 0x000000, 255, 1.0f), b = At(64, 4.5f, 0xff0000, 255, 1.0f / 16);
    gr.grDrawLine(&a, &b);
    const GrVertex c = At(4, 10, 0x00ff00), d = At(28, 60, 0x00ff00);
    gr.grDrawLine(&c, &d);
    const GrVertex e = At(34, 62, 0xffff00), f = At(62, 40, 0xffff00);
    gr.grDrawLine(&e, &f);

    const Picture frame = Frame();
    EXPECT_TRUE(MatchesPicture("glide_lines", frame));
    // Red 255 t, truncated.
    EXPECT_EQ(frame.At(16, 4), Rgb565(65, 0, 0));
    EXPECT_EQ(frame.At(50, 4), Rgb565(201, 0, 0));
    EXPECT_EQ(frame.At(51, 4), kBlue);
    EXPECT_EQ(frame.At(16, 3), kBlack);
    EXPECT_EQ(frame.At(16, 5), kBlack);
    // The steep line has one pixel in each of the rows 10 to 59, and no more.
    int steep = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 32; ++x) steep += frame.At(x, y) == kGreen;
    EXPECT_EQ(steep, 50);
    EXPECT_EQ(frame.At(34, 61), 0xffe0);
}

}  // namespace
