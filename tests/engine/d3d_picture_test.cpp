// The scenes of the Glide pictures drawn through the render interface with the Direct3D
// back-end installed (device 0) and the screen open, compared with their own expectations.
// Where the back-end differs by design (no fog, its blend mapping, vertex alpha dropped,
// depth taken from oow) the test says so and asserts what the back-end draws instead.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <vector>

#include "Engine/3dfx/render.h"
#include "Engine/3dfx/screen.h"
#include "frontend/config.h"
#include "frontend/gvars.h"
#include "host/ddraw.h"
#include "support/picture.h"
#include "support/scene_kit.h"

namespace {

using namespace scene_kit;

// The nearest depth of 2D drawing under this back-end: sz = 1 - 64 oow = 0.
constexpr float kFlat = 1.0f / 64.0f;

// The back-end drops vertex alpha, so these scenes give none.
GrVertex At(float x, float y, uint32_t rgb = 0xffffff, float oow = kFlat) { return SceneVertex(x, y, rgb, 255.0f, oow); }

class D3DPicture : public testing::Test {
protected:
    void SetUp() override {
        SetDirectXTestControls({});
        ShutdownRenderDevices();
        ScreenWidth = 320;
        ScreenHeight = 240;
        ViewWindowScale = 1.0f;
        FogOn = 0;
        ASSERT_EQ(SelectRenderDevice(0, 0, 0), 1);
        ASSERT_EQ(IsD3DDevice(), 1);
        ASSERT_EQ(InitRenderHardware(), 1);
        ASSERT_EQ(OpenScreen(nullptr, 1, 0), 1);
        scene.ResetDrawState();
    }

    void TearDown() override {
        CloseScreen();
        ShutdownRenderDevices();
    }

    static RENDER_INTERFACE& gr() { return RenderInterface; }

    // The top-left corner of the back buffer, through the hardware layer's lock.
    Picture Frame(int width = 64, int height = 64) {
        FRAME_BUFFER_INFO info{};
        info.lfb.size = sizeof info.lfb;
        EXPECT_EQ(LockFrameBuffer(GR_BUFFER_BACKBUFFER, &info), 1);
        EXPECT_EQ(info.bitsPerPixel, 16);
        Picture picture = CopyPicture(static_cast<const uint16_t*>(info.lfb.lfbPtr), int(info.lfb.strideInBytes / 2),
                                      0, 0, width, height);
        UnlockFrameBuffer(GR_BUFFER_BACKBUFFER);
        return picture;
    }

    void Rectangle(float x0, float y0, float x1, float y1, uint32_t rgb, float oow = kFlat) {
        scene.Rectangle(x0, y0, x1, y1, rgb, 255.0f, oow);
    }

    void TextureOnly() { scene.TextureOnly(); }
    void LoadPage(GrEnum format, void* texels) { scene.LoadPage(format, texels); }
    void TexturedSquare(float x0, float y0, float x1, float y1, uint32_t rgb = 0xffffff) {
        scene.TexturedSquare(x0, y0, x1, y1, rgb);
    }

    SceneDrawer<RENDER_INTERFACE> scene{&RenderInterface, kFlat};
};

TEST_F(D3DPicture, FlatTriangleFollowsTheTopLeftRule) {
    const GrVertex a = At(8, 8, 0xff0000), b = At(56, 8, 0xff0000), c = At(8, 56, 0xff0000);
    gr().grDrawTriangle(&a, &b, &c);
    const Picture frame = Frame();
    EXPECT_TRUE(MatchesPicture("d3d_flat", frame));
    EXPECT_EQ(frame.At(8, 8), kRed);
    EXPECT_EQ(frame.At(7, 20), kBlack);
    EXPECT_EQ(frame.At(20, 7), kBlack);
    EXPECT_EQ(frame.At(54, 8), kRed);
    EXPECT_EQ(frame.At(55, 8), kBlack);
}

TEST_F(D3DPicture, GouraudInterpolatesVertexColours) {
    const GrVertex a = At(0, 0, 0xff0000), b = At(64, 0, 0x00ff00), c = At(0, 64, 0x0000ff);
    gr().grDrawTriangle(&a, &b, &c);
    const Picture frame = Frame();
    EXPECT_TRUE(MatchesPicture("d3d_gouraud", frame));
    EXPECT_EQ(frame.At(16, 16), Rgb565(123, 65, 65));
}

TEST_F(D3DPicture, PalettedTextureTakesThePaletteDownloadedBeforeItWasDrawn) {
    std::vector<uint8_t> page(256 * 256);
    for (int v = 0; v < 256; ++v)
        for (int u = 0; u < 256; ++u) page[v * 256 + u] = ((u >> 5) + (v >> 5)) & 1 ? 1 : 2;
    FxU32 palette[256] = {};
    palette[1] = 0xff0000;
    palette[2] = 0x0000ff;
    gr().grTexDownloadTable(GR_TMU0, GR_TEXTABLE_PALETTE, palette);
    LoadPage(GR_TEXFMT_P_8, page.data());
    TextureOnly();
    gr().grClipWindow(0, 0, 32, 32);
    TexturedSquare(0, 0, 64, 64);
    // The new palette flushes the square waiting in the batch first.
    palette[1] = 0x00ff00;
    gr().grTexDownloadTable(GR_TMU0, GR_TEXTABLE_PALETTE, palette);
    gr().grClipWindow(32, 0, 64, 32);
    TexturedSquare(0, 0, 64, 64);
    gr().grClipWindow(0, 32, 64, 64);
    TexturedSquare(0, 0, 64, 64, 0x808080);

    const Picture frame = Frame();
    EXPECT_TRUE(MatchesPicture("d3d_paletted", frame));
    EXPECT_EQ(frame.At(4, 4), kBlue);
    EXPECT_EQ(frame.At(12, 4), kRed);
    EXPECT_EQ(frame.At(44, 4), kGreen);
    // Texture modulated by the vertex colour: 255 x (128 + 1) / 256, truncated.
    EXPECT_EQ(frame.At(12, 36), Rgb565(0, 128, 0));
    EXPECT_EQ(frame.At(4, 36), Rgb565(0, 0, 128));
}

uint32_t EncodedIndex(int i) { return uint32_t((i & ~7) << 16) | uint32_t(((i & 7) << 5) << 8); }
int DecodedIndex(uint16_t pixel) { return ((pixel >> 11) << 3) | (((pixel >> 5) & 63) >> 3); }

TEST_F(D3DPicture, TexturesArePerspectiveCorrect) {
    std::vector<uint8_t> page(256 * 256);
    for (int v = 0; v < 256; ++v)
        for (int u = 0; u < 256; ++u) page[v * 256 + u] = uint8_t(u);
    FxU32 palette[256];
    for (int i = 0; i < 256; ++i) palette[i] = EncodedIndex(i);
    gr().grTexDownloadTable(GR_TMU0, GR_TEXTABLE_PALETTE, palette);
    LoadPage(GR_TEXFMT_P_8, page.data());
    TextureOnly();
    // The right edge four times as far as the left.
    const float nearW = kFlat, farW = kFlat / 4;
    const GrVertex quad[4] = {Mapped(At(0, 0, 0xffffff, nearW), 0, 0), Mapped(At(64, 0, 0xffffff, farW), 256, 0),
                              Mapped(At(64, 64, 0xffffff, farW), 256, 256), Mapped(At(0, 64, 0xffffff, nearW), 0, 256)};
    gr().grDrawPolygonVertexList(4, quad);
    const Picture frame = Frame();
    EXPECT_TRUE(MatchesPicture("d3d_perspective", frame));
    for (const int x : {8, 31, 32, 56}) {
        const double f = (x + 0.5) / 64.0;
        EXPECT_EQ(DecodedIndex(frame.At(x, 20)), int(64.0 * f / (1.0 - 0.75 * f))) << "column " << x;
    }
}

// The back-end tests "less than the reference" on the texture's own alpha where Glide tests
// "greater" on the inverted alpha: the same texels pass.
TEST_F(D3DPicture, TransparentTexelsFailTheAlphaTest) {
    std::vector<uint16_t> page(256 * 256);
    for (int v = 0; v < 256; ++v)
        for (int u = 0; u < 256; ++u) page[v * 256 + u] = u < 128 ? 0x03e0 : 0xfc00;
    LoadPage(GR_TEXFMT_ARGB_1555, page.data());
    TextureOnly();
    gr().grAlphaCombine(GR_COMBINE_FUNCTION_SCALE_OTHER, GR_COMBINE_FACTOR_ONE, GR_COMBINE_LOCAL_ITERATED,
                        GR_COMBINE_OTHER_TEXTURE, FXTRUE);
    gr().grAlphaTestFunction(GR_CMP_GREATER);
    gr().grAlphaTestReferenceValue(130);
    gr().grBufferClear(0x808080, 0, 0xffff);
    TexturedSquare(0, 0, 64, 64);
    const Picture frame = Frame();
    EXPECT_TRUE(MatchesPicture("d3d_alpha_texture", frame));
    EXPECT_EQ(frame.At(10, 10), kGreen);
    EXPECT_EQ(frame.At(50, 10), kGrey);
}

// Fog is left out by this back-end: the fog calls are stubs, so the rectangles that Glide
// fogs toward grey by w stay white at every depth.
TEST_F(D3DPicture, FogCallsLeaveTheColoursAlone) {
    GrFog_t table[GR_FOG_TABLE_SIZE] = {};
    gr().guFogGenerateExp(table, 0.001f);
    EXPECT_EQ(table[36], 0) << "the table is not generated";
    gr().grFogTable(table);
    gr().grFogColorValue(0x808080);
    gr().grFogMode(GR_FOG_WITH_TABLE);
    const float ws[] = {16, 256, 288.125f, 4096};
    for (int i = 0; i < 4; ++i) Rectangle(16.0f * i, 0, 16.0f * (i + 1), 64, 0xffffff, 1.0f / ws[i]);
    const Picture frame = Frame();
    EXPECT_TRUE(MatchesPicture("d3d_fog", frame));
    for (const int x : {8, 24, 40, 56}) EXPECT_EQ(frame.At(x, 8), kWhite) << "column " << x;
}

struct BlendCase {
    GrEnum source, destination;
    uint32_t rgb;
    uint16_t expected;
    const char* why;
};

// Over grey (132, 130, 132). The vertex alpha never reaches the device, and each Glide pair
// becomes the Direct3D pair of the back-end's mapping; the pairs it does not know leave the
// previous blend in place.
TEST_F(D3DPicture, BlendPairsFollowTheBackEndsMapping) {
    const BlendCase cases[] = {
        {GR_BLEND_ONE, GR_BLEND_ZERO, 0xff0000, 0xf800, "blending off"},
        {GR_BLEND_ONE, GR_BLEND_ONE, 0xff0000, 0xfc10, "one, one"},
        {GR_BLEND_ONE, GR_BLEND_ONE, 0x808080, 0xffff, "grey plus grey saturates"},
        {GR_BLEND_SRC_ALPHA, GR_BLEND_ONE_MINUS_SRC_ALPHA, 0xff0000, 0xfc10, "unmapped: stays one, one"},
        {GR_BLEND_ZERO, GR_BLEND_ONE_MINUS_SRC_COLOR, 0xff0000, 0x0410, "zero, inverse source colour"},
        {GR_BLEND_ZERO, GR_BLEND_ONE_MINUS_SRC_ALPHA, 0xff0000, 0x0410, "the shadow blend darkens by colour"},
        {GR_BLEND_ZERO, GR_BLEND_SRC_ALPHA, 0xff0000, 0x0410, "zero, any: inverse source colour"},
        {GR_BLEND_ZERO, GR_BLEND_SRC_COLOR, 0xff0000, 0x0410, "zero, any: inverse source colour"},
        {GR_BLEND_DST_COLOR, GR_BLEND_ZERO, 0xff0000, 0xfc10, "destination colour, one: 255 x 133 / 256 + 132"},
        {GR_BLEND_ONE_MINUS_DST_COLOR, GR_BLEND_ZERO, 0xff0000, 0xfc10, "unmapped: stays as before"},
        {GR_BLEND_DST_ALPHA, GR_BLEND_ONE_MINUS_DST_ALPHA, 0xff0000, 0xfc10, "unmapped: stays as before"},
        {GR_BLEND_ZERO, GR_BLEND_ONE, 0xff0000, 0x0410, "zero, any: inverse source colour"},
    };
    gr().grBufferClear(0x808080, 0, 0xffff);
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const float x = 16.0f * (i % 4), y = 16.0f * (i / 4);
        gr().grAlphaBlendFunction(cases[i].source, cases[i].destination, GR_BLEND_ONE, GR_BLEND_ZERO);
        Rectangle(x + 2, y + 2, x + 14, y + 14, cases[i].rgb);
    }
    const Picture frame = Frame(64, 48);
    EXPECT_TRUE(MatchesPicture("d3d_blend", frame));
    for (int i = 0; i < int(std::size(cases)); ++i)
        EXPECT_EQ(frame.At(16 * (i % 4) + 8, 16 * (i / 4) + 8), cases[i].expected) << cases[i].why;
}

// The depth is 1 - 64 oow; a bias moves it by a camera distance (about -0.04 units per
// negative level, one unit per positive one) instead of adding to a depth code.
TEST_F(D3DPicture, DepthBiasMovesASurfaceInFront) {
    const float wall = 1.0f / 256.0f;  // depth 0.75
    gr().grDepthBufferMode(GR_DEPTHBUFFER_WBUFFER);
    gr().grDepthBufferFunction(GR_CMP_LESS);
    Rectangle(0, 0, 64, 64, 0x0000ff, wall);
    Rectangle(0, 0, 32, 32, 0xff0000, wall);
    gr().grDepthBiasLevel(-1);
    Rectangle(32, 0, 64, 32, 0xff0000, wall);
    gr().grDepthBiasLevel(16);
    gr().grDepthBufferFunction(GR_CMP_GREATER);
    Rectangle(0, 32, 32, 64, 0x00ff00, wall);
    gr().grDepthBiasLevel(0);
    Rectangle(32, 32, 64, 64, 0x00ff00, wall);
    const Picture frame = Frame();
    EXPECT_TRUE(MatchesPicture("d3d_depth_bias", frame));
    EXPECT_EQ(frame.At(10, 10), kBlue);
    EXPECT_EQ(frame.At(50, 10), kRed);
    EXPECT_EQ(frame.At(10, 50), kGreen);
    EXPECT_EQ(frame.At(50, 50), kBlue);
}

TEST_F(D3DPicture, ClipWindowScissorsDrawingAndClears) {
    gr().grClipWindow(8, 8, 40, 40);
    gr().grBufferClear(0x808080, 0, 0xffff);
    gr().grClipWindow(16, 16, 56, 56);
    const GrVertex a = At(-10, -10, 0xff0000), b = At(200, -10, 0xff0000), c = At(-10, 200, 0xff0000);
    gr().grDrawTriangle(&a, &b, &c);
    const Picture frame = Frame();
    EXPECT_TRUE(MatchesPicture("d3d_clip", frame));
    EXPECT_EQ(frame.At(7, 7), kBlack);
    EXPECT_EQ(frame.At(8, 8), kGrey);
    EXPECT_EQ(frame.At(15, 15), kGrey);
    EXPECT_EQ(frame.At(16, 16), kRed);
    EXPECT_EQ(frame.At(55, 55), kRed);
    EXPECT_EQ(frame.At(56, 56), kBlack);
    EXPECT_EQ(frame.At(45, 7), kBlack);
}

// Lines are drawn at once, not batched; their depth runs linearly from end to end.
TEST_F(D3DPicture, LinesInterpolateColourAndDepth) {
    gr().grDepthBufferMode(GR_DEPTHBUFFER_WBUFFER);
    gr().grDepthBufferFunction(GR_CMP_LESS);
    Rectangle(32, 0, 64, 64, 0x0000ff, 1.0f / 256.0f);  // depth 0.75
    // Depth 0.5 to 0.96875: at column x, t = (x + 0.5) / 64 and the depth 0.5 + 0.46875 t
    // stays in front of the wall up to column 33.
    const GrVertex a = At(0, 4.5f, 0x000000, 1.0f / 128.0f), b = At(64, 4.5f, 0xff0000, 1.0f / 2048.0f);
    gr().grDrawLine(&a, &b);
    const GrVertex c = At(4, 10, 0x00ff00), d = At(28, 60, 0x00ff00);
    gr().grDrawLine(&c, &d);
    const Picture frame = Frame();
    EXPECT_TRUE(MatchesPicture("d3d_lines", frame));
    EXPECT_EQ(frame.At(16, 4), Rgb565(65, 0, 0));
    EXPECT_EQ(frame.At(33, 4), Rgb565(133, 0, 0));
    EXPECT_EQ(frame.At(34, 4), kBlue);
    int steep = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 32; ++x) steep += frame.At(x, y) == kGreen;
    EXPECT_EQ(steep, 50);
}

}  // namespace
