// Triangle batches and vertex conversion of the Direct3D back-end: batches by texture page,
// flushes only on real state changes, full batches drawn instead of overrun, and depths that
// stay within the depth range however near the camera.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Engine/3dfx/render.h"
#include "Engine/3dfx/screen.h"
#include "Engine/d3d/d3d.h"
#include "frontend/config.h"
#include "frontend/gvars.h"
#include "host/ddraw.h"

namespace {

// Draws small shapes through RenderInterface on a 320 x 240 Direct3D screen and checks how they
// are batched and how vertices are converted. The fixture selects the device, opens the screen and
// loads a green page; the tests then set a combine, draw, and watch CurrentBatch and BatchCounts
// for what still waits. Reading the back buffer draws whatever is waiting, so counts have to be
// checked before pixels. The last two tests skip drawing and call the vertex conversion directly.
constexpr uint16_t kRed = 0xf800;
constexpr uint16_t kGreen = 0x07e0;

// The default oow of 1/64 gives depth 1 - 64 / 64 = 0. Alpha and texel coordinates stay zero, so a
// textured shape samples one texel throughout, which is enough for pages of a single colour.
GrVertex At(float x, float y, uint32_t rgb, float oow = 1.0f / 64.0f) {
    GrVertex v{};
    v.x = x;
    v.y = y;
    v.r = float((rgb >> 16) & 0xff);
    v.g = float((rgb >> 8) & 0xff);
    v.b = float(rgb & 0xff);
    v.oow = oow;
    return v;
}

class D3DBatchTest : public testing::Test {
protected:
    void SetUp() override {
        SetDirectXTestControls({});
        ShutdownRenderDevices();
        ScreenWidth = 320;
        ScreenHeight = 240;
        ViewWindowScale = 1.0f;
        FogOn = 0;
        // Selection, hardware initialisation and opening must run in this order. ASSERT stops
        // SetUp at the first failure, so no later step runs on a device that is not ready.
        ASSERT_EQ(SelectRenderDevice(0, 0, 0), 1);
        ASSERT_EQ(InitRenderHardware(), 1);
        ASSERT_EQ(OpenScreen(nullptr, 1, 0), 1);
        // With no depth test and a plain overwriting blend, the last shape drawn owns the pixel,
        // so a colour reveals the drawing order.
        RenderInterface.grDepthBufferMode(GR_DEPTHBUFFER_DISABLE);
        RenderInterface.grAlphaBlendFunction(GR_BLEND_ONE, GR_BLEND_ZERO, GR_BLEND_ONE, GR_BLEND_ZERO);
        std::vector<uint16_t> green(256 * 256, 0x03e0);  // opaque ARGB 1555 green
        GrTexInfo info{GR_LOD_256, GR_LOD_256, GR_ASPECT_1x1, GR_TEXFMT_ARGB_1555, green.data()};
        greenPage = info;
        // 16-bit pages sit at 128 KB steps: page 2 (covering 2 and 3) is at 0x20000.
        RenderInterface.grTexDownloadMipMap(GR_TMU0, 0x20000, GR_MIPMAPLEVELMASK_BOTH, &info);
    }
    void TearDown() override {
        CloseScreen();
        ShutdownRenderDevices();
    }

    void Textured() {
        RenderInterface.grColorCombine(GR_COMBINE_FUNCTION_SCALE_OTHER, GR_COMBINE_FACTOR_ONE,
                                       GR_COMBINE_LOCAL_CONSTANT, GR_COMBINE_OTHER_TEXTURE, FXFALSE);
        RenderInterface.grTexSource(GR_TMU0, 0x20000, GR_MIPMAPLEVELMASK_BOTH, &greenPage);
    }
    void Untextured() {
        RenderInterface.grColorCombine(GR_COMBINE_FUNCTION_LOCAL, GR_COMBINE_FACTOR_ZERO, GR_COMBINE_LOCAL_ITERATED,
                                       GR_COMBINE_OTHER_CONSTANT, FXFALSE);
    }
    // The four corners go in as one polygon and wait as two triangles, so a square adds 6 to its
    // batch count.
    void Square(float x0, float y0, float x1, float y1, uint32_t rgb) {
        const GrVertex quad[4] = {At(x0, y0, rgb), At(x1, y0, rgb), At(x1, y1, rgb), At(x0, y1, rgb)};
        RenderInterface.grDrawPolygonVertexList(4, quad);
    }
    // The lock draws the waiting batches first, so a call here also empties BatchCounts. The size
    // field is filled in before the lock, and the byte stride is halved to index 16-bit pixels.
    uint16_t Pixel(int x, int y) {
        FRAME_BUFFER_INFO info{};
        info.lfb.size = sizeof info.lfb;
        EXPECT_EQ(LockFrameBuffer(GR_BUFFER_BACKBUFFER, &info), 1);
        const uint16_t value = static_cast<const uint16_t*>(info.lfb.lfbPtr)[y * int(info.lfb.strideInBytes / 2) + x];
        UnlockFrameBuffer(GR_BUFFER_BACKBUFFER);
        return value;
    }

    GrTexInfo greenPage{};
};

// Selecting a page does not flush: squares of pages 2 and 6 wait together and are drawn
// page by page, so the page-6 square covers the page-2 square submitted after it.
TEST_F(D3DBatchTest, TrianglesAreDrawnPageByPageNotInSubmissionOrder) {
    std::vector<uint16_t> red(256 * 256, 0x7c00);
    GrTexInfo page6 = greenPage;
    // The copy borrows the size and format of greenPage but needs texels of its own, since those
    // loaded in SetUp were local to it.
    page6.data = red.data();
    RenderInterface.grTexDownloadMipMap(GR_TMU0, 0x60000, GR_MIPMAPLEVELMASK_BOTH, &page6);
    Textured();
    // Batch numbers count 64 KB steps of texture memory: 0x20000 / 0x10000 = 2.
    ASSERT_EQ(CurrentBatch, 2);
    Square(0, 0, 32, 32, 0xffffff);
    RenderInterface.grTexSource(GR_TMU0, 0x60000, GR_MIPMAPLEVELMASK_BOTH, &page6);
    EXPECT_EQ(CurrentBatch, 6) << "a 16-bit page at 0x60000 is page 6";
    Square(16, 16, 48, 48, 0xffffff);
    RenderInterface.grTexSource(GR_TMU0, 0x20000, GR_MIPMAPLEVELMASK_BOTH, &greenPage);
    Square(32, 32, 64, 64, 0xffffff);
    // Both green squares wait here, 2 x 6 vertices, although the red one was submitted between
    // them.
    EXPECT_EQ(BatchCounts[2], 12);
    EXPECT_EQ(BatchCounts[6], 6);
    EXPECT_EQ(Pixel(20, 20), kRed);
    // This pixel lies in the red square (16 to 48) and in the green one submitted later (32 to
    // 64). Submission order would leave it green.
    EXPECT_EQ(Pixel(40, 40), kRed);
    EXPECT_EQ(Pixel(60, 60), kGreen);
    EXPECT_EQ(BatchCounts[2], 0);
    EXPECT_EQ(BatchCounts[6], 0);
}

// Texturing off sends triangles to the untextured batch, and back on to the page it left.
TEST_F(D3DBatchTest, TexturingOffAndOnReturnsToThePage) {
    Textured();
    Untextured();
    EXPECT_EQ(CurrentBatch, UNTEXTURED_BATCH);
    Square(0, 0, 8, 8, 0xff0000);
    EXPECT_EQ(BatchCounts[UNTEXTURED_BATCH], 6);
    Textured();
    EXPECT_EQ(BatchCounts[UNTEXTURED_BATCH], 0) << "the combine changed: flushed";
    EXPECT_EQ(CurrentBatch, 2);
    EXPECT_EQ(Pixel(4, 4), kRed);
}

TEST_F(D3DBatchTest, RepeatedStateCallsDoNotFlush) {
    Untextured();
    Square(0, 0, 8, 8, 0xff0000);
    // The colour factors repeat those of SetUp and only the alpha pair differs, which does not
    // count as a change.
    RenderInterface.grAlphaBlendFunction(GR_BLEND_ONE, GR_BLEND_ZERO, GR_BLEND_SRC_ALPHA, GR_BLEND_ZERO);
    RenderInterface.grDepthBufferMode(GR_DEPTHBUFFER_DISABLE);
    RenderInterface.grAlphaTestReferenceValue(7);
    RenderInterface.grCullMode(GR_CULL_DISABLE);
    EXPECT_EQ(BatchCounts[UNTEXTURED_BATCH], 6);
    // The colour destination factor goes from zero to one, a real change: the waiting square has
    // to be drawn under the old blend first.
    RenderInterface.grAlphaBlendFunction(GR_BLEND_ONE, GR_BLEND_ONE, GR_BLEND_ONE, GR_BLEND_ZERO);
    EXPECT_EQ(BatchCounts[UNTEXTURED_BATCH], 0);
}

TEST_F(D3DBatchTest, AFullBatchIsDrawnInsteadOfOverrun) {
    Untextured();
    const int perBatch = BATCH_VERTEX_LIMIT / 3;
    for (int i = 0; i < perBatch; i++) {
        const GrVertex a = At(0, 0, 0xff0000), b = At(8, 0, 0xff0000), c = At(0, 8, 0xff0000);
        RenderInterface.grDrawTriangle(&a, &b, &c);
    }
    // A batch that is exactly full still waits; it is drawn when the next triangle finds no room.
    // The equality also needs BATCH_VERTEX_LIMIT to be a multiple of 3.
    EXPECT_EQ(BatchCounts[UNTEXTURED_BATCH], BATCH_VERTEX_LIMIT);
    const GrVertex a = At(100, 100, 0x00ff00), b = At(108, 100, 0x00ff00), c = At(100, 108, 0x00ff00);
    RenderInterface.grDrawTriangle(&a, &b, &c);
    EXPECT_EQ(BatchCounts[UNTEXTURED_BATCH], 3);
    // The full batch went to the screen at once; the new triangle waits for the next flush.
    FRAME_BUFFER_INFO info{};
    info.lfb.size = sizeof info.lfb;
    ASSERT_EQ(LockFrameBuffer(GR_BUFFER_BACKBUFFER, &info), 1);
    const auto* pixels = static_cast<const uint16_t*>(info.lfb.lfbPtr);
    const int stride = int(info.lfb.strideInBytes / 2);
    EXPECT_EQ(pixels[1 * stride + 1], kRed);
    EXPECT_EQ(pixels[101 * stride + 101], kGreen);
    UnlockFrameBuffer(GR_BUFFER_BACKBUFFER);
}

// One vertex depth and bias level with the device depth they must give: 1 - 64 / (1 / oow + bias
// distance), held between 0 and 1.
struct DEPTH_CASE {
    const char* what;
    float oow;
    FxI16 bias;
    float expected;
};

// At oow 1/50 the formula gives 1 - 64 / 50 = -0.28, which must come out as 0. An oow of zero has
// no finite distance and must give the far end, 1, whatever the bias.
TEST_F(D3DBatchTest, DepthsStayWithinTheDepthRange) {
    const DEPTH_CASE cases[] = {
        {"the 2D plane is nearest", 1.0f / 64.0f, 0, 0.0f},
        {"camera depth 256", 1.0f / 256.0f, 0, 0.75f},
        {"nearer than the 2D plane", 1.0f / 50.0f, 0, 0.0f},
        {"a bias past the camera", 1.0f / 60.0f, -1024, 0.0f},
        {"a lifted shadow: 1 - 64 / (256 - 26 x 0.03846)", 1.0f / 256.0f, -26, 1.0f - 64.0f / (256.0f - 0.99996f)},
        {"the sky pushed back", 1.0f / 256.0f, 0x7fff, 1.0f - 64.0f / (256.0f + 32767.0f)},
        {"no depth at all", 0.0f, 16, 1.0f},
    };
    for (const DEPTH_CASE& c : cases) {
        RenderInterface.grDepthBiasLevel(c.bias);
        const GrVertex v = At(0, 0, 0, c.oow);
        D3DTLVERTEX out{};
        ConvertVertex(&v, &out);
        EXPECT_NEAR(out.sz, c.expected, 1e-5f) << c.what;
        // The second conversion is held to the range alone, not to the exact depth.
        ConvertVertexExt(&v, &out);
        EXPECT_GE(out.sz, 0.0f) << c.what;
        EXPECT_LE(out.sz, 1.0f) << c.what;
    }
    // A negative level counts 0.03846 of a camera unit, so -26 levels make -0.99996; a positive
    // level counts a whole unit.
    RenderInterface.grDepthBiasLevel(-26);
    EXPECT_NEAR(D3DDepthBias, -0.99996f, 1e-5f);
}

TEST_F(D3DBatchTest, VerticesCarryTheirColourAndUndividedTexelCoordinates) {
    GrVertex v = At(10.5f, 20.25f, 0x804020, 0.5f);
    v.r = 300.0f;  // beyond the range: clamped, never wrapped
    // Texel coordinates arrive multiplied by oow. The conversion takes that out and scales by the
    // 256-texel page: 64 / 0.5 / 256 = 0.5, and for tow 32 / 0.5 / 256 = 0.25.
    v.tmuvtx[0].sow = 128.0f * 0.5f;
    v.tmuvtx[0].tow = 64.0f * 0.5f;
    D3DTLVERTEX out{};
    ConvertVertex(&v, &out);
    EXPECT_EQ(out.sx, 10.5f);
    EXPECT_EQ(out.rhw, 0.5f);
    // Red 300 is held at 0xff, while green 0x40 and blue 0x20 pass through; the top byte stays
    // zero.
    EXPECT_EQ(out.color, 0x00ff4020u);
    EXPECT_FLOAT_EQ(out.tu, 0.5f);
    EXPECT_FLOAT_EQ(out.tv, 0.25f);
}

}  // namespace
