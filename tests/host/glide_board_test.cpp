// The Glide stand-in's board: hardware query, screen open and close, buffers, frame-buffer
// locks, texture memory, pixel counters and presented frames.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "host/host.h"
#include "internal.h"  // host::GetSdlWindow
#include "support/picture.h"
#include "support/testdir.h"

namespace {

// Drives the Glide library through a table of entry points and checks the return values, pixels,
// counters and files that come back. LoadGlide fills the table, the fixtures bracket their tests
// with init and shutdown, and a test opens a screen when it needs one. Drawing goes to the back
// buffer with vertices built here, and a read-only lock fetches single 5-6-5 pixels to compare.
// Two further fixtures build on the first, one adding a palette and texture state, the other frame
// counting and bitmaps. Screen, drawing state and texture memory carry over from call to call
// within a test, so the order of calls matters.
GrVertex At(float x, float y, uint32_t rgb = 0xffffff, float oow = 1.0f) {
    GrVertex v{};
    v.x = x;
    v.y = y;
    v.r = float((rgb >> 16) & 0xff);
    v.g = float((rgb >> 8) & 0xff);
    v.b = float(rgb & 0xff);
    v.a = 255.0f;
    v.oow = oow;
    return v;
}

// Leaves the screen closed after SetUp, because several tests check what the library answers
// without one or open it in their own way.
class GlideBoard : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(LoadGlide(&gr));
        gr.grGlideInit();
    }

    void TearDown() override { gr.grGlideShutdown(); }

    // Opens 320 x 240 and then sets the state the plain drawing tests rely on: the vertex colour
    // passes through the combine unit unchanged, and ONE/ZERO blending replaces what was in the
    // buffer. Both settings come after the open. A failed assertion here only returns from this
    // helper, and the test carries on.
    void Open(int colourBuffers = 2, GrEnum format = GR_COLORFORMAT_ARGB) {
        ASSERT_EQ(gr.grSstWinOpen(0, GR_RESOLUTION_320x240, GR_REFRESH_60Hz, format, GR_ORIGIN_UPPER_LEFT,
                                  colourBuffers, 1),
                  FXTRUE);
        gr.grColorCombine(GR_COMBINE_FUNCTION_LOCAL, GR_COMBINE_FACTOR_ZERO, GR_COMBINE_LOCAL_ITERATED,
                          GR_COMBINE_OTHER_CONSTANT, FXFALSE);
        gr.grAlphaBlendFunction(GR_BLEND_ONE, GR_BLEND_ZERO, GR_BLEND_ONE, GR_BLEND_ZERO);
    }

    // Works for the colour buffers and for depth through GR_BUFFER_AUXBUFFER, since both hold
    // 16-bit values. The stride is in bytes, so it is halved before it indexes 16-bit pixels: (3,
    // 2) with a stride of 640 is element 2 x 320 + 3 = 643. The value is copied out before the
    // unlock, after which the pointer may not be used. A refused lock records a failure and yields
    // 0.
    uint16_t Read(GrEnum buffer, int x, int y) {
        GrLfbInfo_t info{};
        info.size = sizeof info;
        EXPECT_EQ(gr.grLfbLock(GR_LFB_READ_ONLY, buffer, GR_LFBWRITEMODE_565, GR_ORIGIN_UPPER_LEFT, FXFALSE, &info),
                  FXTRUE);
        if (!info.lfbPtr) return 0;
        const uint16_t value = static_cast<const uint16_t*>(info.lfbPtr)[y * int(info.strideInBytes / 2) + x];
        gr.grLfbUnlock(GR_LFB_READ_ONLY, buffer);
        return value;
    }

    // Corners run clockwise on the screen from the top left. The right and bottom edges are
    // exclusive, so (4, 4) to (12, 8) covers 8 x 4 = 32 pixels. The depth is given as 1/w: 0.25
    // means w = 4.
    void Square(float x0, float y0, float x1, float y1, uint32_t rgb, float oow = 1.0f) {
        const GrVertex quad[4] = {At(x0, y0, rgb, oow), At(x1, y0, rgb, oow), At(x1, y1, rgb, oow),
                                  At(x0, y1, rgb, oow)};
        gr.grDrawPolygonVertexList(4, quad);
    }

    Glide gr;
};

TEST_F(GlideBoard, QueryDescribesOneVoodooWithFourMegabytesOfTextureMemory) {
    GrHwConfiguration config;
    // Filled with a non-zero pattern so that a field the query fails to write cannot pass by
    // happening to hold a plausible value.
    std::memset(&config, 0x5a, sizeof config);
    ASSERT_EQ(gr.grSstQueryHardware(&config), FXTRUE);
    EXPECT_EQ(config.num_sst, 1);
    EXPECT_EQ(config.SSTs[0].type, GrEnum(GR_SSTTYPE_VOODOO));
    EXPECT_EQ(config.SSTs[0].voodooConfig.fbRam, 4);
    EXPECT_EQ(config.SSTs[0].voodooConfig.nTexelfx, 1);
    EXPECT_EQ(config.SSTs[0].voodooConfig.tmuConfig[0].tmuRam, 4);
    EXPECT_EQ(gr.grSstQueryHardware(nullptr), FXFALSE);
    // Slots of 64 KB from the lowest address, each below the highest start of a 128 KB page.
    EXPECT_EQ(gr.grTexMinAddress(GR_TMU0), 0u);
    // 4 MB is 0x400000, and taking off the 0x20000 bytes of a 128 KB page gives 0x3e0000.
    EXPECT_EQ(gr.grTexMaxAddress(GR_TMU0), 0x3e0000u);
}

struct ResolutionCase {
    GrEnum code;
    FxU32 width, height;
};

TEST_F(GlideBoard, OpensTheListedResolutionsOnly) {
    const ResolutionCase listed[] = {{GR_RESOLUTION_320x240, 320, 240},   {GR_RESOLUTION_512x384, 512, 384},
                                     {GR_RESOLUTION_640x480, 640, 480},   {GR_RESOLUTION_800x600, 800, 600},
                                     {GR_RESOLUTION_1024x768, 1024, 768}, {GR_RESOLUTION_1280x1024, 1280, 1024},
                                     {GR_RESOLUTION_1600x1200, 1600, 1200}};
    for (const ResolutionCase& c : listed) {
        ASSERT_EQ(gr.grSstWinOpen(0, c.code, GR_REFRESH_60Hz, GR_COLORFORMAT_ARGB, GR_ORIGIN_UPPER_LEFT, 2, 1), FXTRUE)
            << c.code;
        EXPECT_EQ(gr.grSstScreenWidth(), c.width);
        EXPECT_EQ(gr.grSstScreenHeight(), c.height);
        // Closing within the loop lets the next mode open from a closed screen. The width must
        // drop to 0 here, not keep the last mode's value.
        gr.grSstWinClose();
        EXPECT_EQ(gr.grSstScreenWidth(), 0u);
    }
    for (const GrEnum code : {0x0, 0x2, 0xf, 0xff})
        EXPECT_EQ(gr.grSstWinOpen(0, code, GR_REFRESH_60Hz, GR_COLORFORMAT_ARGB, GR_ORIGIN_UPPER_LEFT, 2, 1), FXFALSE)
            << code;
    // The counts just outside the accepted two and three. The resolution is a listed one, so only
    // the buffer count can be the cause of the refusal.
    for (const int buffers : {1, 4})
        EXPECT_EQ(gr.grSstWinOpen(0, GR_RESOLUTION_640x480, GR_REFRESH_60Hz, GR_COLORFORMAT_ARGB,
                                  GR_ORIGIN_UPPER_LEFT, buffers, 1),
                  FXFALSE)
            << buffers;
}

LRESULT QuietWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

TEST_F(GlideBoard, OpenSizesTheWindowOfTheHandle) {
    // The window class outlives the test, so the flag keeps a repeated run in the same process
    // from registering the same name twice.
    static bool registered = false;
    if (!registered) {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = QuietWindow;
        windowClass.lpszClassName = "GlideBoardWindow";
        ASSERT_NE(RegisterClassA(&windowClass), 0);
        registered = true;
    }
    // Created at 100 x 80, unlike the requested mode, so that 512 x 384 below can only come from
    // opening the screen on this handle.
    HWND window = CreateWindowExA(0, "GlideBoardWindow", "Varnix", WS_POPUP, 0, 0, 100, 80, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(gr.grSstWinOpen(reinterpret_cast<uintptr_t>(window), GR_RESOLUTION_512x384, GR_REFRESH_60Hz,
                              GR_COLORFORMAT_ARGB, GR_ORIGIN_UPPER_LEFT, 2, 1),
              FXTRUE);
    int width = 0, height = 0;
    SDL_GetWindowSize(host::GetSdlWindow(window), &width, &height);
    EXPECT_EQ(width, 512);
    EXPECT_EQ(height, 384);
    // The screen is closed while the window it was opened on still exists.
    gr.grSstWinClose();
    DestroyWindow(window);
}

TEST_F(GlideBoard, ControlCodesActivateDeactivateAndMoveSucceed) {
    const std::pair<FxU32, FxBool> cases[] = {{GR_CONTROL_ACTIVATE, FXTRUE},
                                              {GR_CONTROL_DEACTIVATE, FXTRUE},
                                              {GR_CONTROL_MOVE, FXTRUE},
                                              {0, FXFALSE},
                                              {3, FXFALSE}};
    // The same table runs without a screen and again with one, so the answer must depend on the
    // code alone.
    for (const auto& [code, answer] : cases) EXPECT_EQ(gr.grSstControl(code), answer) << code;
    Open();
    for (const auto& [code, answer] : cases) EXPECT_EQ(gr.grSstControl(code), answer) << code;
}

TEST_F(GlideBoard, LockGivesTheBufferItselfWithItsStride) {
    Open();
    GrLfbInfo_t info{};
    info.size = sizeof info;
    ASSERT_EQ(gr.grLfbLock(GR_LFB_WRITE_ONLY, GR_BUFFER_BACKBUFFER, GR_LFBWRITEMODE_565, GR_ORIGIN_UPPER_LEFT,
                           FXFALSE, &info),
              FXTRUE);
    EXPECT_EQ(info.strideInBytes, 640u);
    EXPECT_EQ(info.writeMode, GR_LFBWRITEMODE_565);
    // Row 2, column 3, written straight through the pointer. The value has to appear in the front
    // buffer after the swap, which a lock handing out a scratch copy that is never written back
    // would not achieve.
    static_cast<uint16_t*>(info.lfbPtr)[2 * 320 + 3] = 0x1234;
    EXPECT_EQ(gr.grLfbUnlock(GR_LFB_WRITE_ONLY, GR_BUFFER_BACKBUFFER), FXTRUE);
    gr.grBufferSwap(0);
    EXPECT_EQ(Read(GR_BUFFER_FRONTBUFFER, 3, 2), 0x1234);
    EXPECT_EQ(Read(GR_BUFFER_BACKBUFFER, 3, 2), 0);
    // The 32-bit library's record is 20 bytes: size, pointer and stride are all it needs.
    GrLfbInfo_t shortRecord{};
    shortRecord.size = 20;
    // A marker in a field that a 20-byte record does not cover. It must survive the lock, or the
    // library would be writing past the end of a short caller's record.
    shortRecord.writeMode = 77;
    EXPECT_EQ(gr.grLfbLock(GR_LFB_WRITE_ONLY, GR_BUFFER_BACKBUFFER, GR_LFBWRITEMODE_565, GR_ORIGIN_UPPER_LEFT,
                           FXFALSE, &shortRecord),
              FXTRUE);
    EXPECT_NE(shortRecord.lfbPtr, nullptr);
    EXPECT_EQ(shortRecord.writeMode, 77);
}

TEST_F(GlideBoard, LockRefusesWhatItCannotGive) {
    GrLfbInfo_t info{};
    info.size = sizeof info;
    EXPECT_EQ(gr.grLfbLock(GR_LFB_WRITE_ONLY, GR_BUFFER_BACKBUFFER, GR_LFBWRITEMODE_565, GR_ORIGIN_UPPER_LEFT,
                           FXFALSE, &info),
              FXFALSE)
        << "no screen open";
    Open();
    EXPECT_EQ(gr.grLfbLock(GR_LFB_WRITE_ONLY, GR_BUFFER_BACKBUFFER, GR_LFBWRITEMODE_565, GR_ORIGIN_UPPER_LEFT,
                           FXFALSE, nullptr),
              FXFALSE);
    // Less than the 20 bytes that a lock accepts as the shortest record.
    info.size = 12;
    EXPECT_EQ(gr.grLfbLock(GR_LFB_WRITE_ONLY, GR_BUFFER_BACKBUFFER, GR_LFBWRITEMODE_565, GR_ORIGIN_UPPER_LEFT,
                           FXFALSE, &info),
              FXFALSE)
        << "record too small";
    info.size = sizeof info;
    EXPECT_EQ(gr.grLfbLock(GR_LFB_WRITE_ONLY, 7, GR_LFBWRITEMODE_565, GR_ORIGIN_UPPER_LEFT, FXFALSE, &info), FXFALSE);
    EXPECT_EQ(gr.grLfbLock(GR_LFB_WRITE_ONLY, GR_BUFFER_BACKBUFFER, GR_LFBWRITEMODE_555, GR_ORIGIN_UPPER_LEFT,
                           FXFALSE, &info),
              FXFALSE)
        << "555 writes into a 565 buffer";
    // The record began zeroed and went through the refusals above, so a null pointer here shows
    // that none of them handed out an address.
    EXPECT_EQ(info.lfbPtr, nullptr);
}

TEST_F(GlideBoard, SwapTurnsTheBuffersOver) {
    // Two buffers exchange; three take turns, the next back buffer being the one shown longest ago.
    Open(3);
    // With buffers A, B and C, red goes into A and green into B. After two swaps B is shown and C,
    // still black, is the back buffer. Blue then goes into C, and the third swap shows C and
    // brings red A round again.
    gr.grBufferClear(0xff0000, 0, 0xffff);
    gr.grBufferSwap(0);
    gr.grBufferClear(0x00ff00, 0, 0xffff);
    gr.grBufferSwap(0);
    EXPECT_EQ(Read(GR_BUFFER_FRONTBUFFER, 0, 0), 0x07e0);
    EXPECT_EQ(Read(GR_BUFFER_BACKBUFFER, 0, 0), 0x0000);
    gr.grBufferClear(0x0000ff, 0, 0xffff);
    gr.grBufferSwap(0);
    EXPECT_EQ(Read(GR_BUFFER_FRONTBUFFER, 0, 0), 0x001f);
    EXPECT_EQ(Read(GR_BUFFER_BACKBUFFER, 0, 0), 0xf800);
    gr.grSstWinClose();

    Open(2);
    // The same two clears with only A and B: green B is shown and red A is already the back buffer
    // again, where three buffers gave the black one.
    gr.grBufferClear(0xff0000, 0, 0xffff);
    gr.grBufferSwap(0);
    gr.grBufferClear(0x00ff00, 0, 0xffff);
    gr.grBufferSwap(0);
    EXPECT_EQ(Read(GR_BUFFER_FRONTBUFFER, 0, 0), 0x07e0);
    EXPECT_EQ(Read(GR_BUFFER_BACKBUFFER, 0, 0), 0xf800);
}

TEST_F(GlideBoard, ClearHonoursTheColourAndDepthMasks) {
    Open();
    gr.grDepthMask(FXTRUE);
    gr.grBufferClear(0xffffff, 0, 0x1111);
    // Only colour is masked off, so the next clear must leave white in place while depth moves
    // from 0x1111 to 0x2222. The second half reverses the masks: colour turns red and depth stays
    // at 0x2222.
    gr.grColorMask(FXFALSE, FXFALSE);
    gr.grBufferClear(0xff0000, 0, 0x2222);
    EXPECT_EQ(Read(GR_BUFFER_BACKBUFFER, 5, 5), 0xffff);
    EXPECT_EQ(Read(GR_BUFFER_AUXBUFFER, 5, 5), 0x2222);
    gr.grColorMask(FXTRUE, FXFALSE);
    gr.grDepthMask(FXFALSE);
    gr.grBufferClear(0xff0000, 0, 0x3333);
    EXPECT_EQ(Read(GR_BUFFER_BACKBUFFER, 5, 5), 0xf800);
    EXPECT_EQ(Read(GR_BUFFER_AUXBUFFER, 5, 5), 0x2222);
}

TEST_F(GlideBoard, ColoursFollowTheFormatTheScreenOpenedWith) {
    Open(2, GR_COLORFORMAT_ABGR);
    // In ABGR the low byte is red, so 0x0000ff reads back as 0xf800. In ARGB it would be blue,
    // 0x001f.
    gr.grBufferClear(0x0000ff, 0, 0xffff);
    EXPECT_EQ(Read(GR_BUFFER_BACKBUFFER, 0, 0), 0xf800);
    // Takes the colour from the constant instead of the vertices, so the black passed to Square
    // has no effect and the constant's own byte order is tested. In 0xffff0000 the bytes are alpha
    // 255, blue 255, green 0 and red 0.
    gr.grColorCombine(GR_COMBINE_FUNCTION_LOCAL, GR_COMBINE_FACTOR_ZERO, GR_COMBINE_LOCAL_CONSTANT,
                      GR_COMBINE_OTHER_CONSTANT, FXFALSE);
    gr.grConstantColorValue(0xffff0000);
    Square(0, 0, 4, 4, 0);
    EXPECT_EQ(Read(GR_BUFFER_BACKBUFFER, 1, 1), 0x001f);
}

// Whether a triangle of each winding, as seen on the screen, should survive the given cull mode.
struct CullCase {
    GrEnum mode;
    bool clockwiseDrawn, counterClockwiseDrawn;
};

TEST_F(GlideBoard, CullingGoesBySignedScreenArea) {
    Open();
    const CullCase cases[] = {
        {GR_CULL_DISABLE, true, true}, {GR_CULL_NEGATIVE, true, false}, {GR_CULL_POSITIVE, false, true}};
    // Clockwise on the screen (y downward): (0, 0), (10, 0), (0, 10).
    const GrVertex a = At(0, 0), b = At(10, 0), c = At(0, 10);
    for (const CullCase& cullCase : cases) {
        gr.grBufferClear(0, 0, 0xffff);
        gr.grCullMode(cullCase.mode);
        gr.grDrawTriangle(&a, &b, &c);
        EXPECT_EQ(Read(GR_BUFFER_BACKBUFFER, 2, 2) != 0, cullCase.clockwiseDrawn) << cullCase.mode;
        gr.grBufferClear(0, 0, 0xffff);
        gr.grDrawTriangle(&a, &c, &b);
        EXPECT_EQ(Read(GR_BUFFER_BACKBUFFER, 2, 2) != 0, cullCase.counterClockwiseDrawn) << cullCase.mode;
    }
}

TEST_F(GlideBoard, CountersFollowTheDepthTestAndStartAgainOnReset) {
    Open();
    gr.grDepthBufferMode(GR_DEPTHBUFFER_WBUFFER);
    gr.grDepthBufferFunction(GR_CMP_LEQUAL);
    gr.grDepthMask(FXTRUE);
    gr.grBufferClear(0, 0, 0xffff);
    Square(0, 0, 16, 16, 0xffffff, 0.5f);
    // Drops the 256 pixels of the background square, so that the counts below belong to the two
    // strips alone.
    gr.grSstResetPerfStats();
    // An 8 x 8 square, half behind the surface at w = 2 and half in front of it.
    Square(4, 4, 12, 8, 0xff0000, 0.25f);
    Square(4, 8, 12, 12, 0xff0000, 1.0f);
    // Lets the drawing finish before its pixels are counted.
    gr.grSstIdle();
    GrSstPerfStats_t stats{};
    gr.grSstPerfStats(&stats);
    EXPECT_EQ(stats.pixelsIn, 64u);
    EXPECT_EQ(stats.zFuncFail, 32u);
    EXPECT_EQ(stats.aFuncFail, 0u);
    EXPECT_EQ(stats.pixelsOut, 32u);
    gr.grSstResetPerfStats();
    gr.grSstPerfStats(&stats);
    EXPECT_EQ(stats.pixelsIn, 0u);
    EXPECT_EQ(stats.pixelsOut, 0u);
}

// An 8-bit page at address with every texel index.
void DownloadPage(const Glide& gr, FxU32 address, uint8_t index, bool withData = true) {
    // The buffer is freed when this function returns, so the library has to take the texels during
    // the download call. A page is 65536 bytes, one for each texel.
    std::vector<uint8_t> page(256 * 256, index);
    GrTexInfo info{GR_LOD_256, GR_LOD_256, GR_ASPECT_1x1, GR_TEXFMT_P_8, withData ? page.data() : nullptr};
    gr.grTexDownloadMipMap(GR_TMU0, address, GR_MIPMAPLEVELMASK_BOTH, &info);
}

// Makes the drawn colour tell which texel was read: index 7 shows red, index 9 blue and the other
// entries black. The combine units pass the texture through without the vertex colour.
class GlideTextures : public GlideBoard {
protected:
    void SetUp() override {
        GlideBoard::SetUp();
        Open();
        FxU32 palette[256] = {};
        palette[7] = 0xff0000;
        palette[9] = 0x0000ff;
        gr.grTexDownloadTable(GR_TMU0, GR_TEXTABLE_PALETTE, palette);
        gr.grColorCombine(GR_COMBINE_FUNCTION_SCALE_OTHER, GR_COMBINE_FACTOR_ONE, GR_COMBINE_LOCAL_CONSTANT,
                          GR_COMBINE_OTHER_TEXTURE, FXFALSE);
        gr.grTexCombineFunction(GR_TMU0, GR_TEXTURECOMBINE_DECAL);
    }

    void Source(FxU32 address) {
        // Selecting a source needs only the page's shape, format and address, so no texels are
        // passed.
        GrTexInfo info{GR_LOD_256, GR_LOD_256, GR_ASPECT_1x1, GR_TEXFMT_P_8, nullptr};
        gr.grTexSource(GR_TMU0, address, GR_MIPMAPLEVELMASK_BOTH, &info);
    }

    // The texel at the far corner of the page.
    uint16_t DrawnCorner() {
        GrVertex quad[4] = {At(0, 0), At(8, 0), At(8, 8), At(0, 8)};
        // Coordinates cover the one texel from 255 to 256 over 8 pixels. The centre of pixel 4
        // falls at 255 + 4.5 / 8 = 255.56, so texel (255, 255) is read, the last byte of an 8-bit
        // page. That makes the result sensitive to where the page ends.
        const float s[4] = {255, 256, 256, 255}, t[4] = {255, 255, 256, 256};
        for (int i = 0; i < 4; ++i) quad[i].tmuvtx[0] = {s[i], t[i], 1.0f};
        // Wipes the previous result, so that a drawing which fails to appear reads as black and
        // not as the earlier colour.
        gr.grBufferClear(0, 0, 0xffff);
        gr.grDrawPolygonVertexList(4, quad);
        return Read(GR_BUFFER_BACKBUFFER, 4, 4);
    }
};

TEST_F(GlideTextures, DrawingReadsTextureMemoryAsItIsNow) {
    DownloadPage(gr, 0x10000, 7);
    Source(0x10000);
    EXPECT_EQ(DrawnCorner(), 0xf800);
    // Replaces the texels under a source that is already selected and drawn from. Source is
    // deliberately not called again: the new contents must show without it.
    DownloadPage(gr, 0x10000, 9);
    EXPECT_EQ(DrawnCorner(), 0x001f);
}

// Drawing queued before a palette download shows the palette it was drawn with, also when the
// palettes change more often in a frame than there are slots kept for them.
TEST_F(GlideTextures, EachDrawingShowsThePaletteOfItsTime) {
    DownloadPage(gr, 0, 7);
    Source(0);
    gr.grBufferClear(0, 0, 0xffff);
    constexpr int kSquares = 150;
    // Gives 150 distinct colours: red steps through 32 values and green moves on when red wraps.
    // All the channels survive 5-6-5 without loss. For i = 33 red is 8, green 40 and blue 24,
    // which reads back as 0x0943.
    const auto colourOf = [](int i) { return uint32_t(i * 8 % 256) << 16 | uint32_t(i / 32 * 40) << 8 | 0x18; };
    for (int i = 0; i < kSquares; ++i) {
        FxU32 palette[256] = {};
        palette[7] = colourOf(i);
        gr.grTexDownloadTable(GR_TMU0, GR_TEXTABLE_PALETTE, palette);
        // Forty squares of 8 pixels fill the 320-pixel width, so i = 41 lands at (8, 8). Square
        // leaves the texture coordinates at zero, which is enough because the whole page holds
        // index 7.
        const float x = float(i % 40 * 8), y = float(i / 40 * 8);
        Square(x, y, x + 8, y + 8, 0xffffff);
    }
    // Read back only after all the squares are drawn. A lock inside the first loop would need the
    // drawing finished each time and could hide a palette change reaching earlier squares.
    for (int i = 0; i < kSquares; ++i) {
        const uint32_t rgb = colourOf(i);
        const uint16_t expected = uint16_t((rgb >> 16 & 0xf8) << 8 | (rgb >> 8 & 0xfc) << 3 | (rgb & 0xff) >> 3);
        EXPECT_EQ(Read(GR_BUFFER_BACKBUFFER, i % 40 * 8 + 4, i / 40 * 8 + 4), expected) << i;
    }
}

TEST_F(GlideTextures, DownloadsOutsideMemoryOrWithoutDataWriteNothing) {
    // The last 64 KB: a page there ends exactly at 4 MB.
    DownloadPage(gr, 0x3f0000, 7);
    Source(0x3f0000);
    // Asserted, because the refusals below prove nothing unless red was there first. The corner
    // texel is the last byte of texture memory.
    ASSERT_EQ(DrawnCorner(), 0xf800);
    DownloadPage(gr, 0x3f0001, 9);  // would end one byte past memory
    DownloadPage(gr, 0x3f0000, 9, false);
    // Adding 0x10000 to this address wraps round in 32 bits to 0xfff0, so a bounds check on the
    // plain sum would let it through.
    DownloadPage(gr, 0xfffffff0, 9);
    EXPECT_EQ(DrawnCorner(), 0xf800);
}

TEST_F(GlideTextures, SourceOutsideMemoryKeepsThePreviousOne) {
    DownloadPage(gr, 0x20000, 9);
    Source(0x20000);
    // Refused because the page would end one byte past memory. The blue page selected before it
    // must stay in use.
    Source(0x3f0001);
    EXPECT_EQ(DrawnCorner(), 0x001f);
}

TEST_F(GlideTextures, TheLargestPageFitsAtTheHighestAddress) {
    std::vector<uint16_t> page(256 * 256, 0x7c00);  // red in 1555
    GrTexInfo info{GR_LOD_256, GR_LOD_256, GR_ASPECT_1x1, GR_TEXFMT_ARGB_1555, page.data()};
    // Two bytes a texel make this page 128 KB, so from 0x3e0000 it ends exactly at 0x400000 and
    // the corner texel is the last two bytes of memory.
    const FxU32 highest = gr.grTexMaxAddress(GR_TMU0);
    gr.grTexDownloadMipMap(GR_TMU0, highest, GR_MIPMAPLEVELMASK_BOTH, &info);
    gr.grTexSource(GR_TMU0, highest, GR_MIPMAPLEVELMASK_BOTH, &info);
    EXPECT_EQ(DrawnCorner(), 0xf800);
}

TEST_F(GlideTextures, SmallerLevelsSpanTheSameCoordinates) {
    // A 64 x 32 page (LOD 64, aspect 2:1): coordinates 0..256 across and 0..128 down.
    std::vector<uint8_t> page(64 * 32, 7);
    // Only the last texel, at column 63 and row 31, is blue; a wrong scale on either axis would
    // most likely land on red.
    page[31 * 64 + 63] = 9;
    GrTexInfo info{GR_LOD_64, GR_LOD_64, GR_ASPECT_2x1, GR_TEXFMT_P_8, page.data()};
    gr.grTexDownloadMipMap(GR_TMU0, 0, GR_MIPMAPLEVELMASK_BOTH, &info);
    gr.grTexSource(GR_TMU0, 0, GR_MIPMAPLEVELMASK_BOTH, &info);
    GrVertex quad[4] = {At(0, 0), At(8, 0), At(8, 8), At(0, 8)};
    // Four coordinate units make one texel on both axes. Pixel (4, 4) has s = 254.25 and t =
    // 126.25, which divide down to texel (63, 31).
    const float s[4] = {252, 256, 256, 252}, t[4] = {124, 124, 128, 128};
    for (int i = 0; i < 4; ++i) quad[i].tmuvtx[0] = {s[i], t[i], 1.0f};
    gr.grDrawPolygonVertexList(4, quad);
    EXPECT_EQ(Read(GR_BUFFER_BACKBUFFER, 4, 4), 0x001f);
}

TEST(GlideFog, TableIndexStandsForAQuarterOctaveOfW) {
    Glide gr;
    ASSERT_TRUE(LoadGlide(&gr));
    // Each group of four entries doubles w, and the steps within a group are equal quarters of its
    // start, not equal ratios. Entry 21 is group 5, step 1: 8 x 32 x 1.25 = 320. The values are
    // exact in binary, so plain equality holds.
    const std::pair<int, float> cases[] = {{0, 8.0f}, {1, 10.0f}, {3, 14.0f}, {4, 16.0f}, {21, 320.0f},
                                           {63, 458752.0f}};
    for (const auto& [index, w] : cases) EXPECT_EQ(gr.guFogTableIndexToW(index), w) << index;
}

// Frames must be numbered afresh for each test here, since the tests expect exact counts and file
// names even when earlier tests have swapped buffers.
class GlidePresenting : public GlideBoard {
protected:
    void SetUp() override {
        GlideBoard::SetUp();
        SetExitAfterFrames(0);
    }
    void TearDown() override {
        // The environment belongs to the whole process, so a list left behind would reach later
        // tests.
        unsetenv("VARNIX_SHOTS");
        GlideBoard::TearDown();
    }
};

TEST_F(GlidePresenting, SwapPresentsAndCountsTheFrame) {
    Open();
    gr.grBufferSwap(0);
    gr.grBufferSwap(1);
    EXPECT_EQ(GetPresentedFrameCount(), 2);
}

TEST_F(GlidePresenting, ListedFramesAreWrittenAsBitmaps) {
    TestDirectory directory;
    setenv("VARNIX_SHOTS", "2,3", 1);
    Open();
    for (int frame = 1; frame <= 3; ++frame) {
        gr.grBufferClear(0xff0000, 0, 0xffff);
        // Frame 3 differs from frame 2 only in this row, which is how the two files are told apart
        // below.
        Square(0, 0, 320, 1, frame == 3 ? 0x00ff00 : 0x0000ff);  // the top row blue, then green
        gr.grBufferSwap(0);
    }
    // Frames drawn as fast as they come are shown a swap late, the last when the window closes.
    EXPECT_TRUE(PathExists("frame_2.bmp"));
    gr.grSstWinClose();
    EXPECT_FALSE(PathExists("frame_1.bmp"));
    EXPECT_TRUE(PathExists("frame_3.bmp"));
    const std::string bmp = ReadBytes("frame_2.bmp");
    // A 54-byte header and 320 x 240 pixels of three bytes. A row is 960 bytes, already a multiple
    // of four, so no padding is added.
    ASSERT_EQ(bmp.size(), 54u + 320u * 240u * 3u);
    // Goes through uint8_t because a plain char may be signed, and 255 would then turn into a huge
    // unsigned number.
    const auto byte = [&](size_t at) { return unsigned(uint8_t(bmp[at])); };
    const auto word = [&](size_t at) { return byte(at) | byte(at + 1) << 8 | byte(at + 2) << 16 | byte(at + 3) << 24; };
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    // The header stores width at byte 18, height at 22 and bits per pixel at 28, with the low byte
    // first.
    EXPECT_EQ(word(18), 320u);
    EXPECT_EQ(word(22), 240u);
    EXPECT_EQ(byte(28), 24u);
    // Rows bottom up, blue-green-red: the first row is red, the last (the top) blue.
    EXPECT_EQ(byte(54), 0u);
    EXPECT_EQ(byte(56), 255u);
    const size_t top = 54 + 239u * 320u * 3u;
    EXPECT_EQ(byte(top), 255u);
    EXPECT_EQ(byte(top + 2), 0u);
    // Frame 3 was drawn into the other buffer while frame 2 waited to be shown.
    const std::string last = ReadBytes("frame_3.bmp");
    ASSERT_EQ(last.size(), bmp.size());
    EXPECT_EQ(unsigned(uint8_t(last[top])), 0u);
    EXPECT_EQ(unsigned(uint8_t(last[top + 1])), 255u);
}

}  // namespace
