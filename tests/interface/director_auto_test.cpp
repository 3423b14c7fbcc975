// The automatic director of a watched replay: a new camera at a route point only where no
// camera stands near and the replay goes on long enough, and a chase camera where the route
// runs past the replay's end.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "interface/Director.h"
#include "interface/DirectorAuto.h"
#include "interface/DirectorStorage.h"
#include "platform/general.h"
#include "support/testdir.h"
#include "vehicles/cameras.h"
#include "vehicles/cars.h"

namespace {

class DirectorAutoTest : public testing::Test {
protected:
    void SetUp() override {
        InitMemoryTracking();
        DirectorState = DIRECTOR_STATE{};
        Cars[PLAYER_CAR] = CAR_STATE{};
        // A route point every 150 frames, five of them, loaded with the default camera at 2.
        std::vector<WAYPOINT> route;
        for (int32_t k = 0; k < 5; k++) route.push_back({1500 * k, 3000, 150 * k});
        std::filesystem::create_directories("Scripts");
        WriteBytes("Scripts/Waypoint.tmp", std::string(reinterpret_cast<const char*>(route.data()),
                                                       route.size() * sizeof(WAYPOINT)));
        ASSERT_EQ(LoadWaypoints(), 1);
        SetReplayLength(1000);
    }
    void TearDown() override {
        FreeDirectorCameras();
        FreeWaypoints();
        EXPECT_EQ(MemoryInUse, 0);
        DirectorState = DIRECTOR_STATE{};
    }
    TestDirectory dir;
};

TEST_F(DirectorAutoTest, ACameraIsMadeAtARoutePointOnlyWhereNoneStandsNear) {
    const struct {
        int32_t frame;
        bool made;
    } cases[] = {
        {100, false},  // not a route point
        {152, false},  // the default camera at 2 is 148 frames from the point at 150
        {302, true},
        {303, false},
        {452, false},  // the camera made at 302 is 148 frames from the point at 450
        {602, true},
        {902, false},  // past the route's last point
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        const int32_t before = GetCameraCount();
        const DIRECTOR_CAMERA* camera = GetCameraForEdit(c.frame);
        EXPECT_EQ(GetCameraCount(), before + (c.made ? 1 : 0));
        if (!c.made) continue;
        ASSERT_NE(camera, nullptr);
        EXPECT_EQ(camera->startFrame, c.frame);
        for (int k = 0; k < 3; k++) EXPECT_EQ(camera->holdPosition[k], camera->position[k]);
        EXPECT_TRUE(camera->type == CAMERA_CHASE || camera->type == CAMERA_IN_CAR || camera->type == CAMERA_FIXED_LOOKING)
            << camera->type;
    }
    EXPECT_EQ(GetCameraForEdit(302), FindCameraAtFrame(302)) << "a camera starting at the frame is the one edited";
    for (int32_t i = 1; i < GetCameraCount(); i++) EXPECT_LT(GetCamera(i - 1)->startFrame, GetCamera(i)->startFrame);
}

TEST_F(DirectorAutoTest, NoCameraIsMadeWhenTheReplayEndsWithinTheGap) {
    SetReplayLength(452);
    EXPECT_EQ(GetCameraForEdit(302), nullptr);
    EXPECT_EQ(GetCameraCount(), 1);
}

TEST_F(DirectorAutoTest, ARoutePointBeyondTheReplaysEndGivesAChaseCamera) {
    SetReplayLength(400);
    for (int run = 0; run < 20; run++) {
        DIRECTOR_CAMERA camera;
        CreateNewAutoCamera(&camera, 302);
        EXPECT_EQ(camera.type, CAMERA_CHASE);
        EXPECT_EQ(camera.targetCar, 0);
        EXPECT_EQ(camera.automatic, 1);
    }
    EXPECT_NE(ReadBytes("debug.log").find("Camera changed to type 0 because went beyond replay length."), std::string::npos);
    DIRECTOR_CAMERA last;
    CreateNewAutoCamera(&last, 5000);
    EXPECT_NE(ReadBytes("debug.log").find("CreateNewAutoCamera: No waypoint found, function failed."), std::string::npos);
}

}  // namespace
