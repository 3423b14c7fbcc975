// The screen on the host's own "glide2x.dll", headless.
#include <gtest/gtest.h>

#include "Engine/3dfx/render.h"
#include "Engine/3dfx/screen.h"
#include "frontend/config.h"
#include "frontend/gvars.h"
#include "host/host.h"

namespace {

class GlideLibraryTest : public testing::Test {
protected:
    void SetUp() override {
        ShutdownRenderDevices();
        ScreenWidth = 640;
        ScreenHeight = 480;
        ViewWindowScale = 1.0f;
        FogOn = 0;
        // The Direct3D device comes first, then the Glide library.
        ASSERT_EQ(SelectRenderDevice(1, 0, 0), 1);
        // Device 1 must be the Glide one, or the tests would pass without touching the library.
        ASSERT_EQ(IsD3DDevice(), 0);
        ASSERT_EQ(InitRenderHardware(), 1);
    }
    void TearDown() override {
        // The display-mode test has already closed the screen by now, so CloseScreen must accept a
        // second call.
        CloseScreen();
        ShutdownRenderDevices();
    }
};

// Returns the pixel as read back under the same lock. A refused lock gives 0xdead, which matches
// neither value the tests expect, so it shows up as a failure.
uint16_t FirstBackBufferPixel(uint16_t value, bool write) {
    FRAME_BUFFER_INFO info{};
    info.lfb.size = sizeof info.lfb;
    if (!LockFrameBuffer(GR_BUFFER_BACKBUFFER, &info)) return 0xdead;
    uint16_t* pixels = static_cast<uint16_t*>(info.lfb.lfbPtr);
    if (write) pixels[0] = value;
    const uint16_t read = pixels[0];
    UnlockFrameBuffer(GR_BUFFER_BACKBUFFER);
    return read;
}

TEST_F(GlideLibraryTest, OpensAt640By480ClearsAndPresentsAFrame) {
    ASSERT_EQ(OpenScreen(nullptr, 1, 0), 1);
    EXPECT_EQ(RenderInterface.grSstScreenWidth(), 640u);
    EXPECT_EQ(RenderInterface.grSstScreenHeight(), 480u);

    // The pixel is made white first, so that the 0 read later can only come from the clear.
    EXPECT_EQ(FirstBackBufferPixel(0xffff, true), 0xffff);
    ClearScreen();
    EXPECT_EQ(FirstBackBufferPixel(0, false), 0) << "the clear reached the back buffer";

    // The count runs on from earlier tests, so only its increase is checked.
    const int presented = GetPresentedFrameCount();
    SwapScreen();
    EXPECT_EQ(GetPresentedFrameCount(), presented + 1);
}

TEST_F(GlideLibraryTest, EveryDisplayModeOfTheConfigurationOpensTheBoardAtItsSize) {
    for (int i = 0; i < DISPLAY_MODE_COUNT; i++) {
        const DISPLAY_MODE& mode = DisplayModes[i];
        // OpenScreen is given no size; it takes it from these globals, which therefore must be set
        // first.
        ScreenWidth = mode.width;
        ScreenHeight = mode.height;
        ASSERT_EQ(OpenScreen(nullptr, 1, 0), 1) << mode.name;
        EXPECT_EQ(RenderInterface.grSstScreenWidth(), FxU32(mode.width)) << mode.name;
        EXPECT_EQ(RenderInterface.grSstScreenHeight(), FxU32(mode.height)) << mode.name;
        ClearScreen();
        SwapScreen();
        CloseScreen();
        // A closed board reports width 0, so each mode's size comes from its own opening and not
        // from the one before.
        EXPECT_EQ(RenderInterface.grSstScreenWidth(), 0u) << "closed";
    }
}

}  // namespace
