// Entering the front end on the kit's data after a game: the menus are seen and heard from the
// origin, not from where the game left its camera.
#include <gtest/gtest.h>

#include "Engine/3dfx/render.h"
#include "Engine/3dfx/screen.h"
#include "frontend/frontend.h"
#include "platform/maths.h"
#include "support/program.h"
#include "support/testdir.h"

namespace {

class FrontEndEntryTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(RunDataKit(), 0);
        ShutdownRenderDevices();
        ScreenWidth = 640;
        ScreenHeight = 480;
        ASSERT_EQ(SelectRenderDevice(0, 0, 0), 1);
        ASSERT_EQ(InitRenderHardware(), 1);
        ASSERT_EQ(OpenScreen(nullptr, 1, 0), 1);
    }
    void TearDown() override {
        StopFrontEnd();
        CloseScreen();
        ShutdownRenderDevices();
    }
    TestDirectory dir;
};

TEST_F(FrontEndEntryTest, TheCameraIsBackAtTheOriginLookingStraightAhead) {
    CameraPosition = {1200.0f, -300.0f, 56000.0f, 0.0f};
    CameraAngles = {100, 2048, 30};
    for (auto& row : CameraMatrix.m) row[0] = row[1] = row[2] = 0.5f;  // as a game leaves it
    ASSERT_EQ(StartFrontEnd(), 1);
    EXPECT_EQ(CameraPosition.x, 0.0f);
    EXPECT_EQ(CameraPosition.y, 0.0f);
    EXPECT_EQ(CameraPosition.z, 0.0f);
    EXPECT_EQ(CameraAngles.x, 0);
    EXPECT_EQ(CameraAngles.y, 0);
    EXPECT_EQ(CameraAngles.z, 0);
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++) {
            EXPECT_EQ(CameraMatrix.m[r][c], r == c ? 1.0f : 0.0f) << r << "," << c;
            EXPECT_EQ(CameraMatrixTransposed.m[r][c], r == c ? 1.0f : 0.0f) << r << "," << c;
        }
}

}  // namespace
