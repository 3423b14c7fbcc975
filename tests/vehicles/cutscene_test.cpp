// The motion-capture cut-scene on the hand-made town with the kit's motion files: how many
// figures start, where and how far apart in time, and the walk to the car that ends with the
// camera cut back behind it.
#include "missions/cutscene.h"
#include "missions/modes.h"
#include "ped_fixture.h"
#include "vehicles/cameras.h"

namespace peds {
namespace {

// Drives the cut-scene through UpdateMocapScene and reads the outcome from the global MocapScene.
// The fixture puts the start and end points 4000 units either side of the player's car on an empty
// grid, and Start raises the request and makes the one update that must turn it into an active
// scene. The tests then inspect the figures as that update left them, or go on updating until the
// scene ends and the camera returns. Run, DropOff and FigureCount have to be set before Start.
class CutSceneTest : public PedestrianTest {
protected:
    void SetUp() override {
        PedestrianTest::SetUp();
        Load(EmptyGrid());
        MocapScene = MOCAP_SCENE{};
        MocapScene.SceneStartHeight = -1024;
        MocapScene.SceneCameraHeight = 824;
        Cars[PLAYER_CAR].position[0] = int32_t(CentreX(8));
        Cars[PLAYER_CAR].position[2] = int32_t(CentreZ(8));
        Cars[PLAYER_CAR].yaw = 0;
        SetPoint(MocapScene.StartPoint, CentreX(8) + 4000.0f, CentreZ(8));
        SetPoint(MocapScene.EndPoint, CentreX(8) - 4000.0f, CentreZ(8));
        MocapScene.FigureCount = 6;
    }
    void TearDown() override {
        // The scene and the camera mode are globals, and a started scene leaves the camera in
        // CAMERA_CUT_SCENE, so both are put back.
        MocapScene = MOCAP_SCENE{};
        CameraMode = CAMERA_CHASE;
        PedestrianTest::TearDown();
    }
    static void SetPoint(float* p, float x, float z) { p[0] = x, p[1] = 0.0f, p[2] = z, p[3] = 1.0f; }
    static void Start() {
        MocapScene.MocapSceneRequest = 1;
        UpdateMocapScene(0);
        ASSERT_EQ(MocapScene.MocapSceneActive, 1);
    }
};

TEST_F(CutSceneTest, SixBadGuysStartAsFourOneAfterAnotherSpreadAlongTheDoor) {
    const struct {
        int run;
        int least, most;
    } gaits[] = {{0, 40, 55}, {1, 20, 35}};
    for (const auto& g : gaits) {
        // The second round needs an inactive scene and a fresh count of six, because the first
        // start cut the count to four.
        MocapScene.MocapSceneActive = 0;
        MocapScene.FigureCount = 6;
        MocapScene.Run = g.run;
        Start();
        EXPECT_EQ(MocapScene.FigureCount, 4);
        EXPECT_EQ(CameraMode, CAMERA_CUT_SCENE);
        EXPECT_EQ(MocapScene.Figures[0].startDelay, 0);
        for (int i = 0; i < 4; i++) {
            const MOCAP_FIGURE& f = MocapScene.Figures[i];
            EXPECT_EQ(f.gait, g.run ? 2 : 1);
            EXPECT_LE(std::fabs(f.x - MocapScene.StartPoint[0]), 256.0f) << "spread along x";
            EXPECT_EQ(f.z, MocapScene.StartPoint[2]);
            if (i == 0) continue;
            const int gap = f.startDelay - MocapScene.Figures[i - 1].startDelay;
            EXPECT_GE(gap, g.least);
            EXPECT_LE(gap, g.most);
        }
    }
}

TEST_F(CutSceneTest, ADropOffStartsEveryFigureAtTheCar) {
    MocapScene.DropOff = 1;
    Start();
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(MocapScene.Figures[i].x, MocapScene.Figures[0].x);
        EXPECT_EQ(MocapScene.Figures[i].z, MocapScene.Figures[0].z);
    }
    // The start point lies 4000 away in x, so a bound of 201 can only be met by figures placed at
    // the car.
    EXPECT_LT(std::fabs(MocapScene.Figures[0].x - float(Cars[PLAYER_CAR].position[0])), 201.0f) << "at a car point";
    EXPECT_EQ(MocapScene.TargetPoint[0], MocapScene.EndPoint[0]) << "and they walk to the end point";
}

TEST_F(CutSceneTest, TheFiguresWalkToTheCarAndTheCameraCutsBackBehindIt) {
    MocapScene.FigureCount = 2;
    Start();
    int ticks = 0;
    // The cap turns a figure that never arrives into a failed assertion instead of an endless
    // loop.
    while (MocapScene.MocapSceneActive && ticks < 20000) {
        UpdateMocapScene(0);
        ticks++;
    }
    ASSERT_EQ(MocapScene.MocapSceneActive, 0) << "every figure arrived";
    EXPECT_EQ(MocapScene.Figures[0].state, 0);
    EXPECT_EQ(MocapScene.Figures[1].state, 0);
    EXPECT_EQ(MocapScene.CutToCar, 1) << "no camera path of its own";
    // Turned only after the walk has ended, so 300 + 2048 = 2348 shows that the cut uses the car's
    // yaw at that moment.
    Cars[PLAYER_CAR].yaw = 300;
    UpdateMocapScene(0);
    EXPECT_EQ(CameraYaw, 300 + 2048);
    EXPECT_EQ(CameraMode, CAMERA_CHASE);
    EXPECT_EQ(MocapScene.CutToCar, 0);
}

}  // namespace
}  // namespace peds
