// The animation step: the root motion that carries a figure, its scale while walking and diving,
// the pause, the blend into a dive, and the turn of 128 a tick.
#include <cmath>

#include "interface/pause.h"
#include "ped_fixture.h"

namespace peds {
namespace {

// Steps AdvanceAnimation by hand and compares how far a pedestrian moves with the root steps of
// the motion it plays. The tests place a figure in a fully paved town with the player's car at the
// origin, set its frame and yaw directly, and advance it. RootTravel gives the unscaled distance,
// which is multiplied by the scale expected for walking or diving. The turning test goes through
// UpdatePedestrians instead. GamePaused is a global, so it is cleared both before and after a
// test.
class AnimationTest : public PedestrianTest {
protected:
    void SetUp() override {
        PedestrianTest::SetUp();
        ROAD_GRID_SPEC grid = EmptyGrid();
        Pave(grid, 0, GRID - 1, 0, GRID - 1);
        Load(grid);
        GamePaused = 0;
        PlaceCar(PLAYER_CAR, 0, 0, 0);
    }
    void TearDown() override {
        GamePaused = 0;
        PedestrianTest::TearDown();
    }
    // The root steps of frames first+1 .. first+count of a motion, wrapping.
    static float RootTravel(PED_MOTION motion, int first, int count) {
        const MCD_SPEC spec = BuildPedestrianMotion(motion);
        const int n = int(spec.frames.size());
        float sum = 0;
        // Each frame adds the difference in root z from the frame before it. Frame 0 has no
        // predecessor and adds nothing, so a wrap does not pull the sum back to the start: 6 steps
        // from frame n - 3 count frames n - 2, n - 1, 1, 2 and 3.
        for (int f = first + 1; f <= first + count; f++) {
            const int k = f % n;
            sum += k == 0 ? 0.0f : spec.frames[size_t(k)].root[2] - spec.frames[size_t(k - 1)].root[2];
        }
        return sum;
    }
};

TEST_F(AnimationTest, AWalkerIsCarriedByItsRootMotionAlongItsYaw) {
    struct CASE {
        int16_t yaw;
        int first, ticks;
    };
    const int frames = MocapFrameCounts[MOCAP_WALK];
    // The last case crosses the end of the motion: 6 ticks from frame frames - 3 end on frame 3.
    // Yaw 2560 has a negative sine and cosine, so it checks both axes at once.
    for (const CASE& c : {CASE{1024, 0, 10}, CASE{0, 5, 7}, CASE{2560, frames - 3, 6}}) {
        SCOPED_TRACE(testing::Message() << "yaw " << c.yaw << " from frame " << c.first);
        PEDESTRIAN* p = Walker(7, 7, PED_TOWARD_PLUS_X);
        p->angles[1] = c.yaw;
        p->frame = c.first;
        const float x = p->position[0], z = p->position[2];
        for (int tick = 0; tick < c.ticks; tick++) AdvanceAnimation(p);
        const float travel = 0.4f * RootTravel(PED_MOTION_WALK, c.first, c.ticks);
        EXPECT_NEAR(p->position[0] - x, GetSine(c.yaw) * travel, 0.01f);
        EXPECT_NEAR(p->position[2] - z, GetCosine(c.yaw) * travel, 0.01f);
        EXPECT_EQ(p->frame, (c.first + c.ticks) % frames);
        FreePedestrian(p);
    }
}

TEST_F(AnimationTest, NothingMovesWhileTheGameIsPaused) {
    PEDESTRIAN* p = Walker(7, 7, PED_TOWARD_PLUS_X);
    p->frame = 4;
    const float x = p->position[0], z = p->position[2];
    GamePaused = 1;
    for (int tick = 0; tick < 5; tick++) AdvanceAnimation(p);
    EXPECT_EQ(p->frame, 4);
    EXPECT_EQ(p->position[0], x);
    EXPECT_EQ(p->position[2], z);
}

TEST_F(AnimationTest, ADiverNearTheCarIsThrownFartherThanOneFarFromIt) {
    struct CASE {
        float distance;  // from the player's car, along x
        float scale;
    };
    // The expected scales fit 4 - distance / 275, held at 1 or more: 550 gives 4 - 2 = 2, 825
    // gives 4 - 3 = 1, and 3000 would fall below 1.
    for (const CASE& c : {CASE{0, 4.0f}, CASE{550, 2.0f}, CASE{825, 1.0f}, CASE{3000, 1.0f}}) {
        SCOPED_TRACE(c.distance);
        PEDESTRIAN* p = Place(c.distance, 0);
        SetPedestrianState(p, PED_DIVING);
        // Sine is 0 and cosine 1 at yaw 0, so the whole root step from frame 2 to frame 3 shows up
        // in z.
        p->angles[1] = 0;
        p->frame = 2;
        const float z = p->position[2];
        AdvanceAnimation(p);
        EXPECT_NEAR(p->position[2] - z, c.scale * RootTravel(PED_MOTION_DIVE, 2, 1), 0.01f);
        FreePedestrian(p);
    }
}

TEST_F(AnimationTest, AFleeingWalkerBlendsForTwoTicksThenDives) {
    PEDESTRIAN* p = Walker(7, 7, PED_TOWARD_PLUS_X);
    PlaceCar(PLAYER_CAR, CentreX(7) + 300, CentreZ(7), 0);
    p->frame = 6;
    ScatterPedestrians(PLAYER_CAR);
    ASSERT_TRUE(p->flags & PED_BLENDING);
    const float x = p->position[0], z = p->position[2];
    AdvanceAnimation(p);
    EXPECT_EQ(p->state, PED_WALKING) << "one tick of blend left";
    EXPECT_EQ(p->position[0], x) << "no root motion while blending";
    EXPECT_EQ(p->position[2], z);
    AdvanceAnimation(p);
    EXPECT_EQ(p->state, PED_DIVING);
    // The dive begins at its own first frame instead of carrying on from the walk's frame 6.
    EXPECT_EQ(p->frame, 0);
    EXPECT_EQ(p->frameCount, MocapFrameCounts[MOCAP_DIVE]);
    EXPECT_FALSE(p->flags & PED_BLENDING);
    // The dive runs to its end and the walker walks on.
    for (int tick = 0; tick < MocapFrameCounts[MOCAP_DIVE] && p->state == PED_DIVING; tick++) {
        DiveStep(p);
        AdvanceAnimation(p);
    }
    EXPECT_EQ(p->state, PED_WALKING);
}

TEST_F(AnimationTest, ATurnGoesBy128ATickTheShortWayRound) {
    struct CASE {
        int16_t from;
        float dx, dz;  // the heading vector
        int32_t step;
    };
    // FaceTarget's yaw for a heading: -1024 - the angle of (dz, dx).
    const CASE cases[] = {{0, 1000, 0, -128}, {1024, 0, 1000, 128}, {2048, -1000, 0, -128}, {3584, 0, 1000, -128}};
    // First case: the angle of (0, 1000) is 0, so the goal is -1024, which is 3072 on a circle of
    // 4096. From 0 that is 1024 backwards or 3072 forwards, hence 8 steps of -128.
    for (const CASE& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.from);
        PEDESTRIAN* p = Walker(7, 7, PED_TOWARD_PLUS_X);
        p->angles[1] = c.from;
        p->heading[0] = c.dx, p->heading[2] = c.dz;
        p->target[0] = p->position[0] + c.dx * 100, p->target[2] = p->position[2] + c.dz * 100;
        TurnTowardTarget(p);
        const int32_t goal = p->targetYaw;
        const int32_t ticks = p->turnRemaining / 128;
        ASSERT_GT(ticks, 2);
        int32_t yaw = c.from;
        for (int tick = 0; tick < ticks; tick++) {
            UpdatePedestrians();
            yaw = (yaw + c.step) & ANGLE_MASK;
            // The last tick is left to the check after the loop, where the yaw must equal
            // targetYaw exactly.
            if (tick + 1 < ticks) {
                EXPECT_EQ(p->angles[1], yaw) << "tick " << tick;
            }
        }
        EXPECT_EQ(p->angles[1], goal);
        EXPECT_FALSE(p->flags & (PED_TURN_LEFT | PED_TURN_RIGHT));
        FreePedestrian(p);
    }
}

}  // namespace
}  // namespace peds
