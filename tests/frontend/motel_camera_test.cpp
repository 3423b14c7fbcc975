// The motel camera's paths over a ring of keys: round the ring either way across its wrap,
// into a close-up, re-planned from a moving camera, and flown to the end.
#include <gtest/gtest.h>

#include "frontend/motel.h"
#include "platform/maths.h"

namespace {

constexpr int RING = 25;

class MotelCameraTest : public testing::Test {
protected:
    void SetUp() override {
        for (FLYBY_KEY& key : FlyByKeys) key = FLYBY_KEY{};
        for (int k = 1; k <= 30; k++) {
            FLYBY_KEY& key = FlyByKeys[k];
            key.position[0] = float(100 * k);
            key.rotation.w = 1.0f;
            key.zoom = 384.0f;
            key.flags = FLYBY_KEY_PRESENT;
            key.frame = 20 * (k - 1);
        }
        MotelPath = MOTEL_PATH{};
        MotelPath.point = MOTEL_START_SPOT;
    }
    // Flies the path to its end, a tick at a time, as the motel's frame does.
    static int FlyToEnd() {
        int ticks = 0;
        while (MotelPath.moving && ticks < 1000) {
            StepMotelCamera();
            MotelPath.ticks++;
            ticks++;
        }
        return ticks;
    }
};

TEST_F(MotelCameraTest, ThePathRunsRoundTheRingAndAcrossItsWrapEitherWay) {
    MoveMotelCamera(0);  // point 4 (keys 25 and 1) forwards to point 0 (5 and 6)
    ASSERT_EQ(MotelPath.moving, 1);
    ASSERT_EQ(MotelPath.count, 7) << "key 25, then keys 1 to 6";
    const int expected[] = {25, 1, 2, 3, 4, 5, 6};
    for (int i = 0; i < 7; i++) EXPECT_EQ(MotelPath.keys[i].position[0], float(100 * expected[i])) << i;
    EXPECT_EQ(MotelPath.keys[1].frame - MotelPath.keys[0].frame, 30) << "30 frames across the wrap";
    EXPECT_EQ(MotelPath.keys[2].frame - MotelPath.keys[1].frame, 20) << "the ring's own spacing elsewhere";
    FlyToEnd();
    EXPECT_EQ(MotelPath.moving, 0);
    EXPECT_EQ(CameraPosition.x, 500.0f) << "the camera rests at the target's key A";

    MoveMotelCamera(4);  // back: from point 0's key 6 down to point 4's key 25
    ASSERT_EQ(MotelPath.count, 7);
    EXPECT_EQ(MotelPath.keys[0].position[0], 600.0f);
    EXPECT_EQ(MotelPath.keys[6].position[0], 2500.0f);
    EXPECT_EQ(MotelPath.keys[6].frame - MotelPath.keys[5].frame, 30);
}

TEST_F(MotelCameraTest, ACloseUpIsAStraightFlightOfFiftyFramesTurningTheShortWay) {
    FlyByKeys[26].rotation = {0.0f, 0.0f, 0.0f, 0.0f, -1.0f};  // the same turn written the long way
    MoveMotelCamera(9);
    ASSERT_EQ(MotelPath.count, 3);
    EXPECT_EQ(MotelPath.keys[2].frame, 50);
    EXPECT_EQ(MotelPath.keys[2].rotation.w, 1.0f) << "negated to lie beside the key before";
    EXPECT_EQ(FlyToEnd(), 51) << "ticks 0 to 50: the camera arrives at tick 50";
    EXPECT_EQ(CameraPosition.x, 2600.0f);
}

TEST_F(MotelCameraTest, AMoveWhileMovingGoesOnFromTheCameraToTheNewTarget) {
    MoveMotelCamera(0);
    for (int tick = 0; tick < 25; tick++) {
        StepMotelCamera();
        MotelPath.ticks++;
    }
    const int segment = MotelPath.segment;
    const float from = MotelPath.keys[segment].position[0];
    MoveMotelCamera(4);  // back again before arriving
    ASSERT_EQ(MotelPath.count, 4);
    EXPECT_EQ(MotelPath.segment, 1);
    EXPECT_EQ(MotelPath.keys[1].position[0], from) << "the segment the camera was on";
    EXPECT_EQ(MotelPath.keys[3].position[0], 2500.0f);
    EXPECT_EQ(MotelPath.keys[3].frame, MotelPath.keys[2].frame + 30);
    FlyToEnd();
    EXPECT_EQ(MotelPath.point, 4);
    EXPECT_EQ(CameraPosition.x, 2500.0f);
}

TEST_F(MotelCameraTest, PointsThatAreNotLinkedAreNotMovedBetween) {
    MoveMotelCamera(1);  // spot 4 and spot 1 are two steps apart on the ring
    EXPECT_EQ(MotelPath.moving, 0);
    EXPECT_EQ(MotelPath.point, 4);
}

TEST(MotelGreyTest, TheArrowsGreyBouncesBetweenItsEnds) {
    int level = 250, step = 8;
    EXPECT_EQ(StepBouncingGrey(&level, &step), 255);
    EXPECT_EQ(step, -8);
    level = 5;
    EXPECT_EQ(StepBouncingGrey(&level, &step), 0);
    EXPECT_EQ(step, 8);
}

}  // namespace
