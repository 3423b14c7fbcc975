// Dynamic lights, the rotation table, the frustum and the sphere tests, on a camera placed and
// turned in the world so that the planes are really carried into world space.
#include <gtest/gtest.h>

#include <cmath>

#include "Engine/3dfx/lights.h"
#include "Engine/3dfx/screen.h"
#include "frontend/config.h"
#include "vehicles/car_models.h"
#include "world/lighting.h"

namespace {

// Angles count 4096 to a full turn, so a yaw of 1024 is a quarter turn.
struct CameraPose {
    const char* name;
    VECTOR position;
    int16_t yaw;
};

const CameraPose Poses[] = {{"at the origin", {0, 0, 0, 0}, 0},
                            {"moved", {1000, -500, 2000, 0}, 0},
                            {"moved and turned", {-3000, 200, 700, 0}, 1024}};

class LightsTest : public testing::Test {
protected:
    void SetUp() override {
        // The mask repeats the turn past its end, so a cosine can be read as the sine 1024 entries
        // further on without wrapping the index.
        for (int i = 0; i < SINE_TABLE_ENTRIES; i++) SineTable[i] = ComputeSineEntry(i & ANGLE_MASK);
        FocalLength = DEFAULT_FOCAL_LENGTH;
        DrawDistance = 10000.0f;
        CameraZoomEnabled = 0;
        MirrorEnabled = 0;
        NightLightLevel = 255;
        Place(Poses[0]);
        ClearDynamicLights();
    }
    void TearDown() override {
        FreeRotationTable();
        CameraZoomEnabled = 0;
        MirrorEnabled = 0;
    }

    // The order matters: the matrix is built from the position and angles, and the frustum planes
    // are carried into the world with that matrix.
    void Place(const CameraPose& pose) {
        CameraPosition = pose.position;
        CameraAngles = {0, pose.yaw, 0};
        UpdateCameraMatrix();
        SetupViewFrustum();
    }

    // A camera-space point in the world.
    static void ToWorld(const float* c, float* w) {
        const auto& m = CameraMatrix.m;
        // The rows of the camera matrix are the camera's axes in the world, so summing them
        // weighted by the camera coordinates undoes the rotation. The position is added
        // afterwards, since it is in world units.
        for (int i = 0; i < 3; i++) w[i] = m[0][i] * c[0] + m[1][i] * c[1] + m[2][i] * c[2];
        w[0] += CameraPosition.x;
        w[1] += CameraPosition.y;
        w[2] += CameraPosition.z;
    }
};

// The left plane's distance at camera (x, 0, z) is -c x - s z - (320 c - s F), with c and s of
// the angle 475: zero here.
float LeftPlaneX(float z) {
    const float s = SineTable[475], c = SineTable[475 + 1024];
    // The distance above solved for x. The edge moves left by s / c, about 0.89, for each unit of
    // z and crosses the view axis at z = F - 320 c / s, not at the eye. That is why a sphere of
    // radius 100 straight ahead at z 300 can lie outside while one of radius 600 reaches in.
    return (s * DEFAULT_FOCAL_LENGTH - 320 * c - s * z) / c;
}

TEST_F(LightsTest, SpheresAroundThePlanesGetTheirClipModesAndScreenClip) {
    // The expected results are 0 for out of view, 1 for in view and 2 for crossing the near plane.
    // SphereVisibleMap alone also gives 3 for crossing the far plane, where SphereVisible still
    // answers 1.
    const struct {
        const char* what;
        float x, y, z, r;
        int visible, visibleMap, screenClip;
    } cases[] = {
        {"well inside", 0, 0, 5000, 100, 1, 1, 0},
        {"straddling the near plane", 0, 0, 60, 600, 2, 2, 1},
        {"wholly before the near plane", 0, 0, -500, 100, 0, 0, 0},
        {"straddling the far plane", 0, 0, 10000, 100, 1, 3, 0},
        {"wholly beyond the far plane", 0, 0, 10200, 100, 0, 0, 0},
        {"small, close ahead, outside the side planes there", 0, 0, 300, 100, 0, 0, 0},
        {"large, close ahead", 0, 0, 300, 600, 2, 2, 1},
        {"centre on the left plane", LeftPlaneX(5000), 0, 5000, 100, 1, 1, 1},
        {"wholly left of the left plane", LeftPlaneX(5000) - 200, 0, 5000, 100, 0, 0, 0},
        {"reaching past the top", 0, -3500, 5000, 400, 1, 1, 1},
        {"wholly below", 0, 4000, 5000, 100, 0, 0, 0},
    };
    // The cases are given in camera space, so each pose must give the same answers. A plane left
    // behind in the move or turn would change some of them.
    for (const CameraPose& pose : Poses) {
        Place(pose);
        for (const auto& c : cases) {
            const float camera[3] = {c.x, c.y, c.z};
            float world[3];
            ToWorld(camera, world);
            EXPECT_EQ(SphereVisible(world, c.r), c.visible) << c.what << ", camera " << pose.name;
            if (c.visible) {
                // NeedsScreenClip is shared by both tests, so it is checked right after each call,
                // and only for a sphere in view.
                EXPECT_EQ(NeedsScreenClip, c.screenClip) << c.what << ", camera " << pose.name;
            }
            EXPECT_EQ(SphereVisibleMap(world, c.r), c.visibleMap) << c.what << ", camera " << pose.name;
            if (c.visibleMap) {
                EXPECT_EQ(NeedsScreenClip, c.screenClip) << c.what << ", camera " << pose.name;
            }
        }
    }
}

TEST_F(LightsTest, AZoomingCameraAlwaysClipsToTheScreen) {
    CameraZoomEnabled = 1;
    // The same sphere as the "well inside" case, which needs no screen clip without the zoom.
    const float centre[3] = {0, 0, 5000};
    EXPECT_EQ(SphereVisible(centre, 100), 1);
    EXPECT_EQ(NeedsScreenClip, 1);
    EXPECT_EQ(SphereVisibleMap(centre, 100), 1);
    EXPECT_EQ(NeedsScreenClip, 1);
}

TEST_F(LightsTest, TheFarDistanceMovesTheFarPlaneAndTheSpriteDistance) {
    SetFarDistance(15000);
    // The sprite distance is a quarter beyond the far plane: 15000 * 1.25 = 18750.
    EXPECT_EQ(SpriteFarDistance, 18750);
    const float centre[3] = {0, 0, 12000};
    EXPECT_EQ(SphereVisible(centre, 100), 1);
    SetFarDistance(10000);
    // The frustum is not set up again in between, so SetFarDistance has to move the plane itself.
    // The sphere's nearest point, at 11900, is inside 15000 but beyond 10000.
    EXPECT_EQ(SphereVisible(centre, 100), 0);
}

TEST_F(LightsTest, LightsAreKeptInCameraSpaceScaledByTheNightLevel) {
    Place(Poses[1]);
    NightLightLevel = 128;
    const float position[3] = {1000, -500, 7000};
    const DYNAMIC_LIGHT* light = AddDynamicLight(position, 300, 255, 255, 10);
    ASSERT_NE(light, nullptr);
    // The camera stands at z 2000, so the light at 7000 is 5000 ahead.
    EXPECT_FLOAT_EQ(light->z, 5000.0f);
    // The level is taken as a fraction of 256 and the rest is dropped: 255 * 128 / 256 = 127.5
    // gives 127, and 10 gives 5.
    EXPECT_EQ(light->r, 127.0f);
    EXPECT_EQ(light->b, 5.0f);
    EXPECT_EQ(light->radiusSquared, 90000.0f);
    EXPECT_FLOAT_EQ(light->inverseRadiusSquared, 1.0f / 90000.0f);
    const float far[3] = {0, 0, 5000};
    const DYNAMIC_LIGHT* wide = AddDynamicLight(far, 60000, 1, 1, 1);
    ASSERT_NE(wide, nullptr);
    // 60000 squared is 3,600,000,000, more than a signed 32-bit integer holds, so the square must
    // be taken in floating point.
    EXPECT_EQ(wide->radiusSquared, 3.6e9f) << "a wide reach does not overflow";
}

TEST_F(LightsTest, TheTwentyFirstLightIsDropped) {
    const float position[3] = {0, 0, 3000};
    for (int i = 0; i < DYNAMIC_LIGHT_LIMIT; i++) ASSERT_NE(AddDynamicLight(position, 100, 1, 1, 1), nullptr);
    EXPECT_EQ(AddDynamicLight(position, 100, 1, 1, 1), nullptr);
    EXPECT_EQ(DynamicLightCount, DYNAMIC_LIGHT_LIMIT);
    // The queue has its own count and drops the surplus light without reporting it.
    for (int i = 0; i < DYNAMIC_LIGHT_LIMIT + 1; i++) QueueDynamicLight(position, 100, 1, 1, 1);
    EXPECT_EQ(QueuedLightCount, DYNAMIC_LIGHT_LIMIT);
}

TEST_F(LightsTest, ALightBehindTheCameraIsKeptOnlyForTheMirror) {
    const float behind[3] = {0, 0, -3000};
    EXPECT_EQ(AddDynamicLight(behind, 100, 1, 1, 1), nullptr);
    MirrorEnabled = 1;
    const DYNAMIC_LIGHT* light = AddDynamicLight(behind, 100, 1, 1, 1);
    ASSERT_NE(light, nullptr);
    // The light keeps its negative depth and is not mirrored to the front here.
    EXPECT_FLOAT_EQ(light->z, -3000.0f);
}

TEST_F(LightsTest, AModelGathersTheLightsThatReachItsSphere) {
    // The lights are written straight into the array in camera space. With the camera at the
    // origin, unturned, the model's position reads the same in both spaces.
    DynamicLightCount = 3;
    DynamicLights[0] = {0, 0, 1000, 100, 0, 0, 0, 0, 0};
    DynamicLights[1] = {0, 0, 1300, 100, 0, 0, 0, 0, 0};  // exactly touching: not counted
    DynamicLights[2] = {0, 150, 1000, 100, 0, 0, 0, 0, 0};
    MODEL model{};
    model.radius = 200;
    const float position[3] = {0, 0, 1000};
    GatherObjectLights(position, &model);
    // A light counts when its distance is below the sum of the radii, 200 + 100 = 300. Light 1 is
    // exactly 300 away and drops out; light 2 is 150 away and stays. ModelLights holds indices
    // into DynamicLights.
    ASSERT_EQ(ModelLightCount, 2);
    EXPECT_EQ(ModelLights[0], 0);
    EXPECT_EQ(ModelLights[1], 2);
}

TEST_F(LightsTest, TheRotationTableTurnsAboutTheVerticalAxis) {
    ASSERT_NE(BuildRotationTable(1), nullptr);
    EXPECT_EQ(RotationTableEntries, 4096);
    // At 1024 the cosine is 0 and the sine 1, which fixes the signs: sine at [0][2], minus sine at
    // [2][0].
    const MATRIX& quarter = RotationTable[1024].matrix;
    EXPECT_NEAR(quarter.m[0][0], 0.0f, 1e-6);
    EXPECT_FLOAT_EQ(quarter.m[0][2], 1.0f);
    EXPECT_FLOAT_EQ(quarter.m[2][0], -1.0f);
    EXPECT_FLOAT_EQ(quarter.m[1][1], 1.0f);
    FreeRotationTable();
    ASSERT_NE(BuildRotationTable(3), nullptr);
    // The argument is the angle between entries: 4096 / 3 gives 1365 whole entries, and entry 1 is
    // the turn by angle 3.
    EXPECT_EQ(RotationTableEntries, 1365);
    EXPECT_FLOAT_EQ(RotationTable[1].matrix.m[0][2], SineTable[3]);
}

TEST_F(LightsTest, TheQuarterTurnLightsAreTheLightInEachHeadingsModelSpace) {
    ASSERT_NE(BuildRotationTable(1), nullptr);
    LightDirection = {1, 0, 0, 0};
    PrepareQuarterTurnMatrices();
    // The light is multiplied by the transposed rotation. For a light along x that picks row 0,
    // (cos, 0, sin), so the four headings give x = 1, z = 1, x = -1 and z = -1.
    EXPECT_NEAR(QuarterTurnLights[0].x, 1.0f, 1e-6);
    EXPECT_NEAR(QuarterTurnLights[1].z, 1.0f, 1e-6);
    EXPECT_NEAR(QuarterTurnLights[2].x, -1.0f, 1e-6);
    EXPECT_NEAR(QuarterTurnLights[3].z, -1.0f, 1e-6);
    // 3072 is the last heading, 3 * 1024. Its stamp equals the current frame, which marks its
    // matrix as prepared for this frame.
    EXPECT_EQ(AngleMatrixStamps[3072], RenderFrameCount);
}

}  // namespace
