// The skeleton drawer on a hand-made three-bone figure: where each body part lands and how it is
// turned, for the figure's own rotation, a turned joint and the head's turn.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "car_harness.h"
#include "vehicles/mocap.h"

namespace {

constexpr float PI = 3.14159265f;

class SkeletonDrawTest : public testing::Test {
protected:
    void SetUp() override {
        ResetCarWorld();  // the sine table
        MocapSkeleton = MOCAP_SKELETON{};
        MocapSkeleton.MocapBoneCount = 3;
        // Bone 1 stands 100 up from the root, bone 2 50 forward (+z) of bone 1.
        MocapSkeleton.offsets[1] = {0, 100, 0, 1};
        MocapSkeleton.offsets[2] = {0, 0, 50, 1};
        for (MOCAP_ENTRY& e : MocapSkeleton.hierarchy) e = {0, MOCAP_LEAF, {}};
        MocapSkeleton.hierarchy[0] = {0, 2, {1, 2}};
        MocapSkeleton.hierarchy[1] = {0, MOCAP_LEAF, {}};
        MocapSkeleton.hierarchy[2] = {1, 2, {3, 4}};
        MocapSkeleton.hierarchy[3] = {1, MOCAP_LEAF, {}};
        MocapSkeleton.hierarchy[4] = {2, 1, {5}};
        MocapSkeleton.hierarchy[5] = {2, MOCAP_LEAF, {}};
        frame.assign(MocapFrameBytes(3), 0);
        for (int b = 0; b < 3; b++) Frame()->bones[b] = {0, 0, 0, 1, 1};
        SkeletonPartsSeen = seen;
        SkeletonPartsSeenLimit = 8;
        SkeletonPartsSeenCount = 0;
    }
    void TearDown() override {
        SkeletonPartsSeen = nullptr;
        SkeletonPartsSeenLimit = SkeletonPartsSeenCount = 0;
    }
    MOCAP_FRAME* Frame() { return reinterpret_cast<MOCAP_FRAME*>(frame.data()); }
    void Draw(int16_t pitch, int16_t yaw, int32_t headYaw = 0, int entry = 0) {
        SkeletonPartsSeenCount = 0;
        SKELETON_DRAW figure{{1000, -500, 2000}, 0, 100, 2, headYaw};
        const ANGLES angles = {pitch, yaw, 0};
        QUATERNION q;
        QuatFromAngles(&angles, &q);
        const VECTOR offset = {0, 0, 0, 1};
        DrawSkeleton(&figure, Frame(), entry, &q, &offset);
    }
    const SKELETON_PART_SEEN& Part(int32_t part) const {
        for (int i = 0; i < SkeletonPartsSeenCount; i++)
            if (seen[i].model == 100 + part) return seen[i];
        static SKELETON_PART_SEEN none{-1, {}, {}};
        return none;
    }
    static void ExpectAt(const SKELETON_PART_SEEN& part, float x, float y, float z) {
        EXPECT_NEAR(part.position[0], x, 0.01f);
        EXPECT_NEAR(part.position[1], y, 0.01f);
        EXPECT_NEAR(part.position[2], z, 0.01f);
    }

    std::vector<uint8_t> frame;
    SKELETON_PART_SEEN seen[8];
};

TEST_F(SkeletonDrawTest, EachPartHangsAtTheEndOfItsChainOfBones) {
    Draw(0, 0);
    ASSERT_EQ(SkeletonPartsSeenCount, 3);
    ExpectAt(Part(0), 1000, -500, 2000);
    ExpectAt(Part(1), 1000, -400, 2000);
    ExpectAt(Part(2), 1000, -400, 2050);
}

TEST_F(SkeletonDrawTest, AnUprightFigureFacesTheWayItsRootMotionCarriesIt) {
    for (int16_t yaw : {int16_t(0), int16_t(1024), int16_t(2560)}) {
        SCOPED_TRACE(yaw);
        Draw(2048, yaw);
        // Up is -y in the world; the front goes the way a negative root step moves the figure.
        const float ahead = 50.0f;
        const float fx = -GetSine(yaw), fz = -GetCosine(yaw);
        ExpectAt(Part(1), 1000, -600, 2000);
        ExpectAt(Part(2), 1000 + ahead * fx, -600, 2000 + ahead * fz);
    }
}

TEST_F(SkeletonDrawTest, AJointTurnsThePartsBelowItButNotItsOwnPlace) {
    const float half = PI / 4;  // a quarter turn about x, stored as the kit stores it
    Frame()->bones[1] = {-std::sin(half), 0, 0, 1, std::cos(half)};
    Draw(0, 0);
    ExpectAt(Part(1), 1000, -400, 2000);
    ExpectAt(Part(2), 1000, -450, 2000);
    // The turned parts carry the joint's rotation, the root's part does not.
    EXPECT_NEAR(Part(1).rotation.m[1][2], -1.0f, 1e-5f);
    EXPECT_NEAR(Part(0).rotation.m[1][2], 0.0f, 1e-5f);
}

TEST_F(SkeletonDrawTest, OnlyTheHeadTurnsWithTheHeadYaw) {
    Draw(0, 0, 0);
    const MATRIX still = Part(2).rotation;
    Draw(0, 0, 1024);
    EXPECT_NEAR(Part(2).rotation.m[0][0], 0.0f, 1e-5f) << "a quarter turn about y";
    EXPECT_NEAR(still.m[0][0], 1.0f, 1e-5f);
    EXPECT_NEAR(Part(1).rotation.m[0][0], 1.0f, 1e-5f) << "the body stays as it was";
}

TEST_F(SkeletonDrawTest, EntriesOutsideTheTableDrawNothing) {
    Draw(0, 0, 0, MOCAP_HIERARCHY_ENTRIES);
    EXPECT_EQ(SkeletonPartsSeenCount, 0);
    Draw(0, 0, 0, -1);
    EXPECT_EQ(SkeletonPartsSeenCount, 0);
    // An inner entry naming a bone beyond the skeleton stops there.
    MocapSkeleton.hierarchy[2].part = 7;
    Draw(0, 0);
    EXPECT_EQ(SkeletonPartsSeenCount, 1);
}

}  // namespace
