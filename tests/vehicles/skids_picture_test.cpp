// Skid marks drawn through the host's own "glide2x.dll": a run of marks on a light road seen
// from above and behind, fading in at its first quad and out at its newest.
#include <gtest/gtest.h>

#include <cstring>

#include "Engine/3dfx/lights.h"
#include "Engine/3dfx/render.h"
#include "Engine/3dfx/screen.h"
#include "Engine/3dfx/texture_cache.h"
#include "car_harness.h"
#include "frontend/config.h"
#include "frontend/gvars.h"
#include "platform/maths.h"
#include "support/picture.h"
#include "vehicles/skids.h"
#include "world/lighting.h"

namespace {

// Draws skid marks through the Glide device and judges the result by the pixels in the back
// buffer. Each test lays quads by moving wheel points and calling AddPlayerSkid, draws the rings
// with DrawPlayerSkids, then copies the 320 by 240 frame out. Rings, camera and screen are
// globals, so they are set afresh before each test and the device is closed after it.
class SkidPicture : public ::testing::Test {
protected:
    void SetUp() override {
        ResetCarWorld();
        ShutdownRenderDevices();
        ScreenWidth = 320;
        ScreenHeight = 240;
        ViewWindowScale = 1.0f;
        FogOn = 0;
        SelectRenderDevice(0, 0, 0);
        int device = -1;
        for (int i = 0; i < RenderDeviceCount; i++)
            if (RenderDevices[i].type == RENDER_DEVICE_GLIDE) device = i;
        ASSERT_GE(device, 0);
        ASSERT_EQ(SelectRenderDevice(uint32_t(device), 0, 0), 1);
        ASSERT_EQ(InitRenderHardware(), 1);
        ASSERT_EQ(OpenScreen(nullptr, 1, 0), 1);
        // No road is drawn, so this light grey stands in for it and whatever differs from it
        // afterwards is a mark.
        RenderInterface.grBufferClear(0xc0c0c0, 0, 0xffff);
        CameraPosition = {0.0f, -700.0f, -1200.0f, 0.0f};
        CameraAngles = {-250, 0, 0};
        UpdateCameraMatrix();
        SetupViewFrustum();
        MirrorPass = 0;
        SkidTextures = 0;
        std::memset(PlayerSkidRings, 0, sizeof PlayerSkidRings);
        ResetSkidStates();
    }
    void TearDown() override {
        CloseScreen();
        ShutdownRenderDevices();
    }
    // A straight run of n quads on ring `ring`, x metres to the side, laid as the tyres lay it.
    void LayRun(int ring, int32_t x, int n, int32_t startZ) {
        // The pass with i at 0 only plants the starting point, so n + 1 points give n quads.
        // Twelve quads from z 200 end at 200 + 60 * 12 = 920. SkidContinues is 0 for the first
        // quad alone, which starts the run.
        for (int i = 0; i <= n; i++) {
            for (int a = 0; a < 3; a++) PlayerPreviousWheelPoints[ring][a] = PlayerWheelPoints[ring][a];
            PlayerWheelPoints[ring][0] = x, PlayerWheelPoints[ring][1] = 0, PlayerWheelPoints[ring][2] = startZ + 60 * i;
            if (i == 0) continue;
            SkidContinues = i > 1;
            AddPlayerSkid(ring);
        }
    }
    static Picture Frame() {
        FRAME_BUFFER_INFO info{};
        info.lfb.size = sizeof info.lfb;
        EXPECT_EQ(LockFrameBuffer(GR_BUFFER_BACKBUFFER, &info), 1);
        // The copy has to come before the unlock, since lfbPtr holds good only while the buffer is
        // locked. Pixels are two bytes, hence the halved stride.
        Picture picture = CopyPicture(static_cast<const uint16_t*>(info.lfb.lfbPtr), int(info.lfb.strideInBytes / 2),
                                      0, 0, 320, 240);
        UnlockFrameBuffer(GR_BUFFER_BACKBUFFER);
        return picture;
    }
};

TEST_F(SkidPicture, ARunOfMarksDarkensTheRoadAndFadesAtItsEnds) {
    LayRun(0, -200, 12, 200);
    LayRun(2, 150, 12, 200);
    DrawPlayerSkids();
    const Picture frame = Frame();
    EXPECT_TRUE(MatchesPicture("skids_run", frame));
    const uint16_t road = frame.At(160, 5);
    int darker = 0;
    // The shift keeps the top five bits of the pixel, so only a drop of a whole step in that
    // channel counts as darker.
    for (uint16_t p : frame.pixels) darker += (p >> 11) < (road >> 11);
    EXPECT_GT(darker, 500) << "the marks darken the road";
    EXPECT_EQ(frame.At(160, 120), road) << "between the marks the road is untouched";
}

TEST_F(SkidPicture, MarksOutOfReachOrSwitchedOffAreNotDrawn) {
    LayRun(0, -200, 12, 200);
    // The marks are already in the ring and the buffer is not cleared again, so a single pixel
    // drawn later would break the comparison.
    const Picture blank = Frame();
    SkidMarksEnabled = 0;
    DrawPlayerSkids();
    EXPECT_EQ(Frame().pixels, blank.pixels);
    SkidMarksEnabled = 1;
    CameraPosition = {0.0f, -700.0f, -9000.0f, 0.0f};  // the marks lie beyond 6000 units
    DrawPlayerSkids();
    EXPECT_EQ(Frame().pixels, blank.pixels);
}

}  // namespace
