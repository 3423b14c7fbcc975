// The target arrows drawn through the host's own "glide2x.dll" on a 320 x 240 screen, with the
// camera level with the arrows and looking down +z; the beacons' choice and size, and the
// markers' pulse, tick by tick.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "Engine/3dfx/lights.h"
#include "Engine/3dfx/render.h"
#include "Engine/3dfx/screen.h"
#include "frontend/config.h"
#include "frontend/gvars.h"
#include "interface/hud.h"
#include "interface/pause.h"
#include "missions/cutscene.h"
#include "platform/maths.h"
#include "support/picture.h"
#include "support/testdir.h"
#include "vehicles/cars.h"
#include "world/view_cells.h"

namespace {

constexpr int kWidth = 320, kHeight = 240;
constexpr uint16_t kRed = 0xf800;
// The arrows float 640 units over the ground, which is at 0 off the road grid.
constexpr float kArrowY = -640.0f;

class HudMarkersTest : public testing::Test {
protected:
    void SetUp() override {
        ShutdownRenderDevices();
        ScreenWidth = kWidth;
        ScreenHeight = kHeight;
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
        Clear();
        CameraPosition = {0.0f, kArrowY, -5000.0f, 0.0f};
        // Looking down +z with y down the screen; set directly, as no sine table is loaded here.
        CameraMatrix = MATRIX{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
        CameraPVS = nullptr;
        MocapScene.MocapSceneActive = 0;
        TrainingGame = 0;
        ChasePlayback = 0;
        GamePaused = 0;
        ArrowBob = 0;
        RadarPulse = MapPulse = 0.0f;
        MissionState = MISSION_STATE{};
        MissionState.MissionLoaded = 1;
        for (MISSION_TARGET& target : MissionTargets) target = MISSION_TARGET{};
    }

    void TearDown() override {
        CloseScreen();
        ShutdownRenderDevices();
    }

    static void Clear() { RenderInterface.grBufferClear(0x202020, 0, 0xffff); }

    static Picture Frame() {
        FRAME_BUFFER_INFO info{};
        info.lfb.size = sizeof info.lfb;
        EXPECT_EQ(LockFrameBuffer(GR_BUFFER_BACKBUFFER, &info), 1);
        Picture picture = CopyPicture(static_cast<const uint16_t*>(info.lfb.lfbPtr), int(info.lfb.strideInBytes / 2),
                                      0, 0, kWidth, kHeight);
        UnlockFrameBuffer(GR_BUFFER_BACKBUFFER);
        return picture;
    }

    struct RedBox {
        int count = 0, left = INT_MAX, right = -1, top = INT_MAX, bottom = -1;
    };

    static RedBox FindRed(const Picture& picture) {
        RedBox box;
        for (int y = 0; y < picture.height; y++)
            for (int x = 0; x < picture.width; x++) {
                if (picture.At(x, y) != kRed) continue;
                box.count++;
                box.left = std::min(box.left, x), box.right = std::max(box.right, x);
                box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y);
            }
        return box;
    }

    static void PlaceTarget(int index, int32_t x, int32_t z, uint32_t flags) {
        MissionTargets[index].X = x;
        MissionTargets[index].Z = z;
        MissionTargets[index].Flags = flags;
    }

    TestDirectory dir;
};

// The down arrow's tip is its lowest, rightmost point and sits on the target: 1152 / 2 screen
// pixels per unit at a depth of one unit on this half-width screen.
TEST_F(HudMarkersTest, TheDownArrowsTipPointsAtTheTarget) {
    const struct {
        int32_t x, z;
        int tipX;  // -1: not drawn
        const char* what;
    } cases[] = {
        {0, 0, 160, "ahead"},
        {1000, 0, 160 + 115, "to the right"},
        {-1000, 0, 160 - 115, "to the left"},
        {0, 5000, 160, "twice as far"},
        {1000, 5000, 160 + 57, "right and twice as far"},
        {0, -5000, -1, "level with the camera"},
        {0, -9000, -1, "behind"},
    };
    for (const auto& c : cases) {
        Clear();
        PlaceTarget(0, c.x, c.z, TARGET_ON);
        DrawTargetArrows();
        const RedBox box = FindRed(Frame());
        if (c.tipX < 0) {
            EXPECT_EQ(box.count, 0) << c.what;
            continue;
        }
        ASSERT_GT(box.count, 20) << c.what;
        EXPECT_NEAR(box.right, c.tipX, 2) << c.what;
        EXPECT_NEAR(box.bottom, kHeight / 2, 2) << c.what;
        EXPECT_LT(box.left, box.right - 10) << c.what << ": the body trails up and to the left";
        EXPECT_LT(box.top, box.bottom - 10) << c.what;
    }
}

// A camera turned to look along +x sees a target ahead of it in the middle of the screen, and
// one to its right on the right.
TEST_F(HudMarkersTest, ATurnedCameraSeesItsTargetsWhereTheyAre) {
    for (int i = 0; i < SINE_TABLE_ENTRIES; i++) SineTable[i] = ComputeSineEntry(i & ANGLE_MASK);
    CameraAngles = {0, 3072, 0};
    UpdateCameraMatrix();
    const struct {
        int32_t x, z;
        int tipX;
    } cases[] = {{5000, -5000, 160}, {5000, -6000, 160 + 115}};
    for (const auto& c : cases) {
        Clear();
        PlaceTarget(0, c.x, c.z, TARGET_ON);
        DrawTargetArrows();
        const RedBox box = FindRed(Frame());
        ASSERT_GT(box.count, 20) << c.z;
        EXPECT_NEAR(box.right, c.tipX, 2) << c.z;
    }
}

// The shape follows the target's due messages: the lose-tail alert over the window ring over
// the speed disc.
TEST_F(HudMarkersTest, TheShapeFollowsTheTargetsFlags) {
    const struct {
        uint32_t flags;
        const ARROW_SHAPE* shape;
    } cases[] = {
        {TARGET_ON, &ArrowShapeDown},
        {TARGET_ON | TARGET_LOSE_TAIL_DUE | TARGET_WINDOW_DUE | TARGET_SPEED_DUE, &ArrowShapeAlert},
        {TARGET_ON | TARGET_WINDOW_DUE | TARGET_SPEED_DUE, &ArrowShapeRing},
        {TARGET_ON | TARGET_SPEED_DUE, &ArrowShapeDisc},
    };
    for (const auto& c : cases) EXPECT_EQ(GetTargetArrowShape(c.flags), c.shape) << std::hex << c.flags;

    PlaceTarget(0, -1500, 2000, TARGET_ON);
    PlaceTarget(1, -500, 2000, TARGET_ON | TARGET_LOSE_TAIL_DUE);
    PlaceTarget(2, 500, 2000, TARGET_ON | TARGET_WINDOW_DUE);
    PlaceTarget(3, 1500, 2000, TARGET_ON | TARGET_SPEED_DUE);
    DrawTargetArrows();
    EXPECT_TRUE(MatchesPicture("hud_arrow_shapes", Frame()));
}

TEST_F(HudMarkersTest, HiddenOffOrUnloadedTargetsGetNoArrow) {
    const Picture blank = Frame();
    PlaceTarget(0, 0, 0, TARGET_ON | TARGET_NO_ARROW);
    PlaceTarget(1, 300, 0, 0);
    DrawTargetArrows();
    EXPECT_EQ(FindRed(Frame()).count, 0);

    PlaceTarget(2, 0, 0, TARGET_ON);
    const struct {
        int32_t* flag;
        const char* what;
    } stoppers[] = {{&TrainingGame, "training"}, {&MocapScene.MocapSceneActive, "cut-scene"}};
    for (const auto& s : stoppers) {
        *s.flag = 1;
        DrawTargetArrows();
        EXPECT_EQ(Frame().pixels, blank.pixels) << s.what;
        *s.flag = 0;
    }
    MissionState.MissionLoaded = 0;
    DrawTargetArrows();
    EXPECT_EQ(Frame().pixels, blank.pixels) << "no mission";
}

// In a chase the lead car gets the down arrow, pushed 200 units left of it.
TEST_F(HudMarkersTest, TheChasesLeadCarGetsAnArrow) {
    MissionState.MissionLoaded = 0;
    ChasePlayback = 1;
    Cars[LEAD_CAR].position[0] = 1000;
    Cars[LEAD_CAR].position[2] = 0;
    DrawTargetArrows();
    const RedBox box = FindRed(Frame());
    ASSERT_GT(box.count, 20);
    EXPECT_NEAR(box.right, 160 + (1000 - 200) * 1152 / 2 / 5000, 2);
    ChasePlayback = 0;
}

// The arrows bob by the tick, and not while paused; the beacons under them grow with the bob.
TEST_F(HudMarkersTest, TheBobAndTheBeaconFollowTheTicks) {
    const struct {
        int ticks;
        int32_t bob;
    } cases[] = {{1, 2}, {10, 20}, {31, 62}, {32, 0}, {33, 2}, {64, 0}};
    for (const auto& c : cases) {
        ArrowBob = 0;
        for (int i = 0; i < c.ticks; i++) StepMarkerPulse();
        EXPECT_EQ(ArrowBob, c.bob) << c.ticks;
        EXPECT_EQ(GetBeaconHalfSize(), 2 * c.bob + 150) << c.ticks;
    }
    ArrowBob = 10;
    GamePaused = 1;
    StepMarkerPulse();
    EXPECT_EQ(ArrowBob, 10);
    GamePaused = 0;

    ArrowBob = 0;
    PlaceTarget(0, 0, 0, TARGET_ON);
    DrawTargetArrows();
    const int restingBottom = FindRed(Frame()).bottom;
    for (int i = 0; i < 10; i++) StepMarkerPulse();
    Clear();
    DrawTargetArrows();
    EXPECT_GT(FindRed(Frame()).bottom, restingBottom + 5) << "the bob lowers the arrow";
}

// The radar's pulse runs while playing and the map's while paused, each from -1 up to 1 in
// forty ticks and back to -1.
TEST_F(HudMarkersTest, ThePulseOfTheCurrentStateRisesAndWraps) {
    for (int paused = 0; paused < 2; paused++) {
        RadarPulse = MapPulse = -1.0f;
        GamePaused = paused;
        float& running = paused ? MapPulse : RadarPulse;
        const float& still = paused ? RadarPulse : MapPulse;
        std::vector<int> wrapTicks;
        float last = running;
        for (int tick = 1; tick <= 200; tick++) {
            StepMarkerPulse();
            EXPECT_GE(running, -1.0f);
            EXPECT_LT(running, 1.0f);
            if (running < last) {
                wrapTicks.push_back(tick);
                EXPECT_EQ(running, -1.0f);
            } else {
                EXPECT_NEAR(running - last, 0.05f, 1e-4f);
            }
            last = running;
        }
        // Forty steps of 0.05 reach 1 give or take the rounding of the sums.
        ASSERT_GE(wrapTicks.size(), 4u) << paused;
        EXPECT_NEAR(wrapTicks[0], 40, 1) << paused;
        for (size_t i = 1; i < wrapTicks.size(); i++) EXPECT_EQ(wrapTicks[i] - wrapTicks[i - 1], wrapTicks[0]);
        EXPECT_EQ(still, -1.0f) << paused;
    }
    GamePaused = 0;
}

TEST_F(HudMarkersTest, BeaconsMarkOnlyTargetsOnTheGround) {
    const struct {
        uint32_t flags;
        int shown;
    } cases[] = {
        {TARGET_ON, 1},
        {TARGET_ON | TARGET_WINDOW_DUE, 1},
        {0, 0},
        {TARGET_ON | TARGET_NO_ARROW, 0},
        {TARGET_ON | TARGET_CIVILIAN_CAR, 0},
        {TARGET_ON | TARGET_FOLLOWS_EVENT, 0},
    };
    for (const auto& c : cases) {
        PlaceTarget(4, 0, 0, c.flags);
        EXPECT_EQ(IsTargetBeaconShown(4), c.shown) << std::hex << c.flags;
    }
}

TEST_F(HudMarkersTest, TargetIndicesOutsideTheTableAreRefusedWithALogLine) {
    for (MISSION_TARGET& target : MissionTargets) target.Flags = TARGET_ON;
    for (int index : {-1, MISSION_TARGET_COUNT, 1000000}) {
        EXPECT_EQ(IsTargetBeaconShown(index), 0) << index;
        DrawMissionTargetArrow(index);
    }
    const std::string log = ReadBytes("debug.log");
    EXPECT_NE(log.find("DrawMissionTargetArrow: target 10 out of range"), std::string::npos);
    EXPECT_NE(log.find("DrawMissionTargetArrow: target -1 out of range"), std::string::npos);
    EXPECT_NE(log.find("IsTargetBeaconShown: target 1000000 out of range"), std::string::npos);
}

}  // namespace
