// The Direct3D back-end's devices: the device list, the device check against the stand-in
// with one capability hidden at a time, the format choice, the conversion table, the
// installed table and failures while the display opens.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Engine/3dfx/render.h"
#include "Engine/3dfx/screen.h"
#include "Engine/d3d/d3d.h"
#include "frontend/config.h"
#include "frontend/gvars.h"
#include "host/ddraw.h"

namespace {

class D3DDeviceTest : public testing::Test {
protected:
    void SetUp() override {
        SetDirectXTestControls({});
        ShutdownRenderDevices();
        ScreenWidth = 320;
        ScreenHeight = 240;
        ViewWindowScale = 1.0f;
    }
    void TearDown() override {
        // Some tests never open the screen or expect the open to fail, so the close depends on
        // ScreenOpen.
        if (ScreenOpen) CloseScreen();
        ShutdownRenderDevices();
        SetDirectXTestControls({});
    }

    static std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (int i = 0; i < RenderDeviceCount; i++) names.emplace_back(RenderDevices[i].name);
        return names;
    }
};

TEST_F(D3DDeviceTest, TheDirect3DDeviceComesBeforeGlide) {
    ASSERT_EQ(SelectRenderDevice(0, 0, 0), 1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Varnix software adapter", "3Dfx Glide"}));
    EXPECT_EQ(RenderDevices[0].type, RENDER_DEVICE_D3D);
    EXPECT_EQ(RenderDevices[0].palettedTextures, 1);
    EXPECT_EQ(IsD3DDevice(), 1);
    // The sample configuration's index 1 is the Glide library.
    ASSERT_EQ(SelectRenderDevice(1, 0, 0), 1);
    EXPECT_EQ(IsD3DDevice(), 0);
}

TEST_F(D3DDeviceTest, TheCheckLeavesNoObjectBehind) {
    ASSERT_EQ(SelectRenderDevice(0, 0, 0), 1);
    // Selecting a device does not open the display, so a surface counted here could only be left
    // over from the device check.
    EXPECT_EQ(CountDirectDrawSurfaces(), 0);
}

struct REFUSAL_CASE {
    const char* what;
    DIRECTX_TEST_CONTROLS controls;
};

// Starts from default controls and applies one change, so a refusal can be put down to that
// change. The lambdas passed in capture nothing, which lets them convert to a plain function
// pointer.
DIRECTX_TEST_CONTROLS Hidden(void (*change)(DIRECTX_TEST_CONTROLS&)) {
    DIRECTX_TEST_CONTROLS controls;
    change(controls);
    return controls;
}

TEST_F(D3DDeviceTest, ADeviceLackingARequiredCapabilityIsRefused) {
    const REFUSAL_CASE cases[] = {
        {"software colour model", Hidden([](DIRECTX_TEST_CONTROLS& c) { c.softwareColourModel = true; })},
        {"no transformed vertices", Hidden([](DIRECTX_TEST_CONTROLS& c) { c.hiddenDeviceCaps = D3DDEVCAPS_FLOATTLVERTEX; })},
        {"no DrawPrimitive", Hidden([](DIRECTX_TEST_CONTROLS& c) { c.hiddenDeviceCaps = D3DDEVCAPS_DRAWPRIMTLVERTEX; })},
        {"textures under 256", Hidden([](DIRECTX_TEST_CONTROLS& c) { c.maxTextureSize = 128; })},
        {"no texture surfaces", Hidden([](DIRECTX_TEST_CONTROLS& c) { c.noTextureCreation = true; })},
    };
    for (const REFUSAL_CASE& c : cases) {
        // The old list must go before the controls change, so that the next selection checks the
        // device again under the new ones.
        ShutdownRenderDevices();
        SetDirectXTestControls(c.controls);
        // The answer is not asserted: with the Direct3D device refused, index 0 falls to Glide,
        // and the list shows the outcome.
        SelectRenderDevice(0, 0, 0);
        EXPECT_EQ(Names(), (std::vector<std::string>{"3Dfx Glide"})) << c.what;
        EXPECT_EQ(IsD3DDevice(), 0) << c.what;
    }
}

TEST_F(D3DDeviceTest, ADeviceWithoutPalettedOrDepthFormatsIsKeptWithEmulated8BitTextures) {
    for (const bool noDepth : {false, true}) {
        ShutdownRenderDevices();
        DIRECTX_TEST_CONTROLS controls;
        // One pass hides the paletted format and the other the depth format, never both. Either
        // loss alone must turn on 8-bit emulation while the device stays in the list.
        controls.noPalettedTextures = !noDepth;
        controls.noDepthFormat = noDepth;
        SetDirectXTestControls(controls);
        ASSERT_EQ(SelectRenderDevice(0, 0, 0), 1);
        ASSERT_EQ(IsD3DDevice(), 1);
        EXPECT_EQ(RenderDevices[0].palettedTextures, 0);
        EXPECT_EQ(RenderDevices[0].info->emulate8Bit, 1);
    }
}

DDPIXELFORMAT Rgb16(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    DDPIXELFORMAT f{};
    f.dwSize = sizeof f;
    // The alpha flag follows the mask: a zero mask describes a format with no alpha bits.
    f.dwFlags = DDPF_RGB | (a ? DDPF_ALPHAPIXELS : 0);
    f.dwRGBBitCount = 16;
    f.dwRBitMask = r;
    f.dwGBitMask = g;
    f.dwBBitMask = b;
    f.dwRGBAlphaBitMask = a;
    return f;
}

TEST_F(D3DDeviceTest, TheFormatChoiceKeeps5551WhicheverComesFirst) {
    const DDPIXELFORMAT f565 = Rgb16(0xf800, 0x07e0, 0x001f, 0), f1555 = Rgb16(0x7c00, 0x03e0, 0x001f, 0x8000);
    for (const bool first565 : {true, false}) {
        D3D_DEVICE_INFO info{};
        // The two formats swap places between passes, and the callback is called by hand in that
        // order, as an enumeration would. 5551 must win both when it replaces 565 and when 565
        // follows it.
        DDPIXELFORMAT a = first565 ? f565 : f1555, b = first565 ? f1555 : f565;
        D3DTextureFormatCallback(&a, &info);
        D3DTextureFormatCallback(&b, &info);
        EXPECT_EQ(info.texture16Format.dwRBitMask, 0x7c00u) << first565;
        EXPECT_EQ(info.formatsFound, FORMAT_FOUND_16BIT | FORMAT_FINAL_5551);
    }
}

TEST_F(D3DDeviceTest, WithoutAnAlphaMaskTheTopBitDoesNotMatter) {
    BuildTextureConversionTable(Rgb16(0xf800, 0x07e0, 0x001f, 0));
    // A right shift of 32 stands for a missing alpha mask, so bit 15 of a texel adds nothing to
    // the converted value.
    EXPECT_EQ(TextureShifts.alphaRight, 32);
    // Steps of 97 sample 338 of the 32768 colours instead of testing them all.
    for (uint32_t v = 0; v < 0x8000; v += 97) EXPECT_EQ(TextureConversionTable[v | 0x8000], TextureConversionTable[v]);
    // ARGB 1555 white: 31 << 3 = 248 in each channel, narrowed to 5-6-5.
    EXPECT_EQ(TextureConversionTable[0x7fff], 0xffdf);
    BuildTextureConversionTable(Rgb16(0x7c00, 0x03e0, 0x001f, 0x8000));
    EXPECT_EQ(TextureConversionTable[0x8123], 0x8123) << "the device's own format is kept as it is";
}

TEST_F(D3DDeviceTest, TheInstallFillsEverySlot) {
    ASSERT_EQ(SelectRenderDevice(0, 0, 0), 1);
    // Reads the table as a plain array of pointers, which holds only while the structure contains
    // nothing but function pointers. A slot left null would crash at its first call.
    const auto* slots = reinterpret_cast<void* const*>(&RenderInterface);
    for (int i = 0; i < RENDER_SLOT_COUNT; i++) EXPECT_NE(slots[i], nullptr) << "slot " << i;
    char version[32] = {};
    RenderInterface.grGlideGetVersion(version);
    EXPECT_STREQ(version, "2.43 ( D3D )");
    // Texture memory is 32 pages of 64 KB, 0x200000 bytes, and the highest address is 8 below
    // that.
    EXPECT_EQ(RenderInterface.grTexMaxAddress(GR_TMU0), 0x1ffff8u);
    EXPECT_EQ(RenderInterface.grSstIsBusy(), 0);
    EXPECT_EQ(RenderInterface.guFogTableIndexToW(10), 0.0f);
}

TEST_F(D3DDeviceTest, CapsAreKnownFromTheInstallOn) {
    ASSERT_EQ(SelectRenderDevice(0, 0, 0), 1);
    RENDER_CAPS caps{};
    GetRenderCaps(&caps);
    // The shifts pack 8-bit channels into ARGB 1555: red 0xff >> 3 << 10 = 0x7c00, and alpha 0xff
    // >> 7 << 15 = 0x8000. They are known although no screen has been opened.
    EXPECT_EQ(caps.redRight, 3);
    EXPECT_EQ(caps.redLeft, 10);
    EXPECT_EQ(caps.alphaRight, 7);
    EXPECT_EQ(caps.alphaLeft, 15);
    EXPECT_EQ(caps.eightBitEmulated, 0);
    EXPECT_EQ(caps.blendCaps, 0x2f);
    EXPECT_NE(caps.conversionTable, nullptr);
    ShutdownRenderDevices();
    // The second argument asks for no 8-bit textures, so emulation is on even though the device
    // offers them.
    ASSERT_EQ(SelectRenderDevice(0, 1, 0), 1);
    GetRenderCaps(&caps);
    EXPECT_EQ(caps.eightBitEmulated, 1) << "no 8-bit textures asked for";
}

// Every surface the open makes may fail; each failure closes what was built and answers 0.
TEST_F(D3DDeviceTest, ASurfaceThatCannotBeMadeFailsTheOpen) {
    ASSERT_EQ(SelectRenderDevice(0, 0, 0), 1);
    ASSERT_EQ(InitRenderHardware(), 1);
    // The flip chain (with its back buffer), the depth surface, then 32 texture pages.
    for (const int made : {0, 1, 2, 17, 33}) {
        DIRECTX_TEST_CONTROLS controls;
        controls.surfacesBeforeFailure = made;
        SetDirectXTestControls(controls);
        EXPECT_EQ(OpenScreen(nullptr, 1, 0), 0) << made;
        EXPECT_EQ(D3DDisplayOpen, 0);
        EXPECT_EQ(CountDirectDrawSurfaces(), 0) << made;
    }
    SetDirectXTestControls({});
    // The same selection opens normally once surfaces can be made again: the failed opens left the
    // device usable, with no new selection or initialisation.
    ASSERT_EQ(OpenScreen(nullptr, 1, 0), 1);
    EXPECT_EQ(RenderInterface.grSstScreenWidth(), 320u);
}

TEST_F(D3DDeviceTest, AResolutionWithoutAModeFailsTheOpen) {
    ASSERT_EQ(SelectRenderDevice(0, 0, 0), 1);
    // Calls the display open directly, below OpenScreen. The refusal must leave no surface behind.
    EXPECT_EQ(OpenD3DDisplay(0, 5, 0, 0, 0, 2, 1), FXFALSE);
    EXPECT_EQ(CountDirectDrawSurfaces(), 0);
}

TEST_F(D3DDeviceTest, TheFrameBufferLockPacksForTheScreenAndALostSurfaceIsNoLock) {
    ASSERT_EQ(SelectRenderDevice(0, 0, 1), 1);
    ASSERT_EQ(OpenScreen(nullptr, 1, 0), 1);
    FRAME_BUFFER_INFO info{};
    info.lfb.size = sizeof info.lfb;
    ASSERT_EQ(LockFrameBuffer(GR_BUFFER_BACKBUFFER, &info), 1);
    // 320 pixels of 2 bytes make 640, with no padding at the row ends.
    EXPECT_EQ(info.lfb.strideInBytes, 640u);
    EXPECT_EQ(info.bitsPerPixel, 16);
    EXPECT_EQ(info.redRight, 3);
    // The screen is 5-6-5, so red moves up 11 and green keeps 6 bits (>> 2), unlike the 1555
    // textures, where red moves up 10.
    EXPECT_EQ(info.redLeft, 11);
    EXPECT_EQ(info.greenRight, 2);
    EXPECT_EQ(info.greenLeft, 5);
    EXPECT_EQ(UnlockFrameBuffer(GR_BUFFER_BACKBUFFER), 1);

    LoseAllDirectDrawSurfaces();
    EXPECT_EQ(LockFrameBuffer(GR_BUFFER_BACKBUFFER, &info), 0);
    // The same info held a valid pointer from the first lock. A failed lock must clear it, or a
    // caller could write through the stale address.
    EXPECT_EQ(info.lfb.lfbPtr, nullptr);
    // The next swap finds the surfaces lost and restores them.
    SwapScreen();
    EXPECT_EQ(LockFrameBuffer(GR_BUFFER_BACKBUFFER, &info), 1);
    UnlockFrameBuffer(GR_BUFFER_BACKBUFFER);
}

}  // namespace
