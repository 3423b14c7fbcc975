// Texture pages of the Direct3D back-end: emulated 8-bit pages (one 16-bit copy per palette,
// the copy of the selected palette drawn), real 8-bit and 16-bit pages, and downloads that
// are ignored.
#include <gtest/gtest.h>

#include <vector>

#include "Engine/3dfx/render.h"
#include "Engine/3dfx/screen.h"
#include "Engine/d3d/d3d.h"
#include "frontend/config.h"
#include "frontend/gvars.h"
#include "host/ddraw.h"

namespace {

// Back-buffer pixels are compared as 565 and texels read from a surface as 1555, so the same red
// is 0xf800 in one check and 0x7c00 in the other.
constexpr uint16_t kRed565 = 0xf800, kGreen565 = 0x07e0, kWhite565 = 0xffff;
// The texture format is ARGB 1555 with the alpha bit clear (opaque to the game).
constexpr uint16_t kRed1555 = 0x7c00, kGreen1555 = 0x03e0, kBlue1555 = 0x001f, kWhite1555 = 0x7fff;
// A page is 64 KB, one byte for each of 256 x 256 texels, so the page number is the address
// shifted right by 16: 0x40000 is page 4.
constexpr FxU32 kPage4 = 4u << 16;

class D3DTextureTest : public testing::Test {
protected:
    // Called by each test rather than from SetUp, because no8Bit picks the path under test: 1
    // gives emulated 8-bit pages, 0 real ones.
    void Open(int no8Bit) {
        // The controls and the selected device are global and outlive a test, so both are reset
        // before a device is selected.
        SetDirectXTestControls({});
        ShutdownRenderDevices();
        ScreenWidth = 320;
        ScreenHeight = 240;
        ViewWindowScale = 1.0f;
        FogOn = 0;
        ASSERT_EQ(SelectRenderDevice(0, no8Bit, 0), 1);
        ASSERT_EQ(InitRenderHardware(), 1);
        ASSERT_EQ(OpenScreen(nullptr, 1, 0), 1);
        // With no depth test, the source blended ONE and the destination ZERO, and the texture
        // scaled by one, a drawn pixel is the texel itself, changed only from 1555 to 565.
        RenderInterface.grDepthBufferMode(GR_DEPTHBUFFER_DISABLE);
        RenderInterface.grAlphaBlendFunction(GR_BLEND_ONE, GR_BLEND_ZERO, GR_BLEND_ONE, GR_BLEND_ZERO);
        RenderInterface.grColorCombine(GR_COMBINE_FUNCTION_SCALE_OTHER, GR_COMBINE_FACTOR_ONE,
                                       GR_COMBINE_LOCAL_CONSTANT, GR_COMBINE_OTHER_TEXTURE, FXFALSE);
    }
    void TearDown() override {
        // Taken down in the reverse order of creation: textures, then screen, then device.
        ReleaseRenderTextures();
        CloseScreen();
        ShutdownRenderDevices();
    }

    // Reads one texel straight from surface memory. The pitch is in bytes and may exceed the width
    // of a row, so it is halved to step over rows of 16-bit texels.
    static uint16_t Texel(IDirectDrawSurface4* surface, int x, int y) {
        DDSURFACEDESC2 desc{};
        desc.dwSize = sizeof desc;
        EXPECT_FALSE(FAILED(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr)));
        const uint16_t value = static_cast<const uint16_t*>(desc.lpSurface)[y * (desc.lPitch / 2) + x];
        surface->Unlock(nullptr);
        return value;
    }

    // Page 4 drawn over the top-left 64 x 64 pixels; the pixel at (x, y) after the flush.
    uint16_t DrawPage4At(int x, int y) {
        GrTexInfo info{GR_LOD_256, GR_LOD_256, GR_ASPECT_1x1, GR_TEXFMT_P_8, pixels.data()};
        RenderInterface.grTexSource(GR_TMU0, kPage4, GR_MIPMAPLEVELMASK_BOTH, &info);
        GrVertex quad[4] = {};
        const float corners[4][2] = {{0, 0}, {64, 0}, {64, 64}, {0, 64}};
        for (int i = 0; i < 4; i++) {
            quad[i].x = corners[i][0];
            quad[i].y = corners[i][1];
            quad[i].r = quad[i].g = quad[i].b = 255.0f;
            // All four corners share one depth, so the texture is mapped without perspective.
            quad[i].oow = 1.0f / 64.0f;
            // Texture coordinates are passed multiplied by oow and run from 0 to 256 over the
            // page. The corner at x = 64 gets 64 * 4 / 64 = 4, which is 256 once divided by oow
            // again. One pixel therefore covers four texels, and pixel (4, 4) lands near texel 16,
            // in the left half.
            quad[i].tmuvtx[0].sow = corners[i][0] * 4.0f * quad[i].oow;
            quad[i].tmuvtx[0].tow = corners[i][1] * 4.0f * quad[i].oow;
        }
        RenderInterface.grDrawPolygonVertexList(4, quad);
        FRAME_BUFFER_INFO lock{};
        lock.lfb.size = sizeof lock.lfb;
        EXPECT_EQ(LockFrameBuffer(GR_BUFFER_BACKBUFFER, &lock), 1);
        const uint16_t value = static_cast<const uint16_t*>(lock.lfb.lfbPtr)[y * int(lock.lfb.strideInBytes / 2) + x];
        UnlockFrameBuffer(GR_BUFFER_BACKBUFFER);
        return value;
    }

    // The address and the page number are passed separately and must agree: the address is the
    // page times 0x10000.
    void Download(FxU32 address, GrEnum format, void* data, int page) {
        GrTexInfo info{GR_LOD_256, GR_LOD_256, GR_ASPECT_1x1, format, data};
        DownloadTexturePage(GR_TMU0, address, GR_MIPMAPLEVELMASK_BOTH, &info, page);
    }

    // Left half index 1, right half index 2.
    std::vector<uint8_t> pixels = [] {
        std::vector<uint8_t> p(256 * 256);
        for (int i = 0; i < 256 * 256; i++) p[i] = (i % 256) < 128 ? 1 : 2;
        return p;
    }();
    // Entries are 0xRRGGBB, so 0xff0000 becomes 0x7c00 in a 1555 copy. Entries that a test does
    // not set stay 0.
    uint32_t paletteA[256] = {};  // palette 3: red, blue
    uint32_t paletteB[256] = {};  // palette 7: green, white
};

TEST_F(D3DTextureTest, AnEmulatedPageHasOneCopyPerPaletteAndDrawsTheSelectedOne) {
    Open(1);
    ASSERT_EQ(Emulate8BitTextures, 1);
    paletteA[1] = 0xff0000;
    paletteA[2] = 0x0000ff;
    paletteB[1] = 0x00ff00;
    paletteB[2] = 0xffffff;
    ASSERT_EQ(RegisterEmulatedTexture(4, pixels.data(), 3, paletteA), 1);
    ASSERT_EQ(RegisterEmulatedTexture(4, pixels.data(), 7, paletteB), 1);
    EMULATED_TEXTURE* set = nullptr;
    // The set is a list in order of registration: its head is the copy for palette 3, the next one
    // the copy for palette 7.
    ASSERT_EQ(FindEmulatedSet(4, &set), 1);
    ASSERT_NE(set->next, nullptr);
    EXPECT_EQ(set->next->next, nullptr);
    EXPECT_EQ(Texel(set->surface, 0, 0), kRed1555);
    // Column 200 is in the right half, so this reads index 2.
    EXPECT_EQ(Texel(set->surface, 200, 9), kBlue1555);
    EXPECT_EQ(Texel(set->next->surface, 0, 0), kGreen1555);
    EXPECT_EQ(Texel(set->next->surface, 200, 9), kWhite1555);

    Download(kPage4, GR_TEXFMT_P_8, pixels.data(), 4);
    EXPECT_EQ(D3DTexturePages[4].set, set);
    DownloadPalette(GR_TMU0, GR_TEXTABLE_PALETTE, paletteB, 7);
    // No texture is downloaded between the draws, so the change of palette alone switches the
    // copy.
    EXPECT_EQ(DrawPage4At(4, 4), kGreen565);
    DownloadPalette(GR_TMU0, GR_TEXTABLE_PALETTE, paletteA, 3);
    EXPECT_EQ(DrawPage4At(4, 4), kRed565);
    // A palette without a copy of its own draws the first copy.
    DownloadPalette(GR_TMU0, GR_TEXTABLE_PALETTE, paletteB, 9);
    // Palette 9 has the colours of palette 7, so a red pixel shows that the copy is found by
    // palette number and not by content.
    EXPECT_EQ(DrawPage4At(4, 4), kRed565);
}

TEST_F(D3DTextureTest, RefreshingAnEmulatedPageReconvertsEveryCopy) {
    Open(1);
    paletteA[2] = 0x0000ff;
    // Entry 1 stays 0 in both palettes, so texel (0, 0) can turn blue or white only once the new
    // indices are converted.
    paletteB[2] = 0xffffff;
    ASSERT_EQ(RegisterEmulatedTexture(4, pixels.data(), 3, paletteA), 1);
    ASSERT_EQ(RegisterEmulatedTexture(4, pixels.data(), 7, paletteB), 1);
    EMULATED_TEXTURE* set = nullptr;
    ASSERT_EQ(FindEmulatedSet(4, &set), 1);
    std::vector<uint8_t> twos(256 * 256, 2);
    GrTexInfo info{GR_LOD_256, GR_LOD_256, GR_ASPECT_1x1, GR_TEXFMT_P_8, twos.data()};
    // The new indices come without a palette, so each copy has to be converted with the colours it
    // was registered with.
    RedownloadTexturePage(GR_TMU0, kPage4, GR_MIPMAPLEVELMASK_BOTH, &info, 4);
    EXPECT_EQ(Texel(set->surface, 0, 0), kBlue1555);
    EXPECT_EQ(Texel(set->next->surface, 0, 0), kWhite1555);

    // 16-bit pixels go to the copy of the palette in use only.
    DownloadPalette(GR_TMU0, GR_TEXTABLE_PALETTE, paletteB, 7);
    std::vector<uint16_t> drawn(256 * 256, 0x1234);
    RefreshEmulatedTexture(4, drawn.data());
    EXPECT_EQ(Texel(set->surface, 0, 0), kBlue1555);
    // The last texel shows that the copy was written to its end, and 0x1234 that the pixels went
    // in unconverted.
    EXPECT_EQ(Texel(set->next->surface, 255, 255), 0x1234);
}

TEST_F(D3DTextureTest, AnUnregisteredPageIsNotMarkedAndReleasingTwiceIsHarmless) {
    Open(1);
    Download(6u << 16, GR_TEXFMT_P_8, pixels.data(), 6);
    EXPECT_EQ(D3DTexturePages[6].set, nullptr);
    ASSERT_EQ(RegisterEmulatedTexture(4, pixels.data(), 3, paletteA), 1);
    Download(kPage4, GR_TEXFMT_P_8, pixels.data(), 4);
    ASSERT_NE(D3DTexturePages[4].set, nullptr);
    ReleaseRenderTextures();
    EXPECT_EQ(EmulatedTextureSets, nullptr);
    EXPECT_EQ(D3DTexturePages[4].set, nullptr) << "no page keeps a set that went";
    // TearDown releases once more, so this test ends with three releases in a row.
    ReleaseRenderTextures();
    EXPECT_EQ(CurrentPaletteNumber, -1);
}

TEST_F(D3DTextureTest, AnEmulatedCopyThatCannotBeMadeIsReported) {
    Open(1);
    DIRECTX_TEST_CONTROLS controls;
    // Zero makes the very first surface fail. The controls are set after Open because Open clears
    // them.
    controls.surfacesBeforeFailure = 0;
    SetDirectXTestControls(controls);
    EXPECT_EQ(RegisterEmulatedTexture(4, pixels.data(), 3, paletteA), 0);
    EMULATED_TEXTURE* set = nullptr;
    // A failed registration must leave no set behind for the page.
    EXPECT_EQ(FindEmulatedSet(4, &set), 0);
    SetDirectXTestControls({});
}

TEST_F(D3DTextureTest, A16BitPageTakesTwoSlotsUntilAn8BitPairReturns) {
    Open(0);
    ASSERT_EQ(Emulate8BitTextures, 0);
    std::vector<uint16_t> white(256 * 256, 0x7fff);
    Download(kPage4, GR_TEXFMT_ARGB_1555, white.data(), 4);
    EXPECT_EQ(D3DTexturePages[4].kind, PAGE_KIND_16BIT);
    // 256 x 256 texels of two bytes fill 128 KB, so the page at slot 4 also covers slot 5, which
    // then has no page of its own.
    EXPECT_EQ(D3DTexturePages[5].kind, PAGE_KIND_NONE);
    EXPECT_EQ(Texel(D3DTexturePages[4].surface, 17, 3), kWhite1555);
    Download(kPage4, GR_TEXFMT_P_8, pixels.data(), 4);
    EXPECT_EQ(D3DTexturePages[4].kind, PAGE_KIND_8BIT);
    EXPECT_EQ(D3DTexturePages[5].kind, PAGE_KIND_8BIT);
    // Real 8-bit pages draw through the palette downloaded last.
    paletteA[1] = 0xffffff;
    DownloadPalette(GR_TMU0, GR_TEXTABLE_PALETTE, paletteA, 3);
    // The palette arrives after the page and still decides the colour, so index 1 is looked up at
    // drawing time.
    EXPECT_EQ(DrawPage4At(4, 4), kWhite565);
}

TEST_F(D3DTextureTest, DownloadsBeyondTextureMemoryAreIgnored) {
    Open(0);
    IDirectDrawSurface4* before = D3DTexturePages[0].surface;
    std::vector<uint16_t> white(256 * 256, 0x7fff);
    GrTexInfo info{GR_LOD_256, GR_LOD_256, GR_ASPECT_1x1, GR_TEXFMT_ARGB_1555, white.data()};
    // 0x200000 would be page 32.
    RenderInterface.grTexDownloadMipMap(GR_TMU0, 0x200000, GR_MIPMAPLEVELMASK_BOTH, &info);
    info.largeLod = GR_LOD_128;
    // Address 0 is in range, so this download is ignored for its size: its largest level is 128
    // instead of 256.
    RenderInterface.grTexDownloadMipMap(GR_TMU0, 0, GR_MIPMAPLEVELMASK_BOTH, &info);
    EXPECT_EQ(D3DTexturePages[0].surface, before);
    // Both downloads were 16-bit, so either one, if taken, would have changed the kind of page 0.
    EXPECT_EQ(D3DTexturePages[0].kind, PAGE_KIND_8BIT);
}

}  // namespace
