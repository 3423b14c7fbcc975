// The camera transform and the projections, with the screen open so that the rounding mode is
// the one play runs in.
#include <gtest/gtest.h>

#include <cmath>

#include "Engine/3dfx/screen.h"
#include "Engine/3dfx/transform.h"
#include "fake_glide.h"
#include "frontend/config.h"
#include "platform/maths.h"

namespace {

// With this matrix and no translation, a point's camera coordinates equal the ones it was given,
// so the projection tests can work from their inputs directly. It has static lifetime because
// CurrentMatrix keeps a pointer to it.
const MATRIX Identity = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

class TransformTest : public FakeGlideTest {
protected:
    // The base set-up runs first, then the screen is opened, then the transform state is put in
    // place. Tests that point CurrentMatrix at a local matrix leave it pointing there, and it is
    // this reset that gives the next test a live one.
    void SetUp() override {
        FakeGlideTest::SetUp();
        ASSERT_EQ(OpenScreen(nullptr, 1, 0), 1);
        CurrentMatrix = &Identity;
        const float none[3] = {0, 0, 0};
        SetTransformTranslation(none);
    }
};

// The braces fill TRANSFORMED_VERTEX by position, so this helper depends on the order of its
// fields. All but the point itself starts at zero; a test that wants to see whether oow or stamp
// is written gives it a mark of its own first.
TRANSFORMED_VERTEX At(float x, float y, float z) { return {0, 0, x, y, z, 0, 0}; }

TEST_F(TransformTest, TheTransformAppliesTheTransposedMatrixAndTheTranslation) {
    // Each result sums a column of the matrix: x = 10*0 + 20*(-1) + 30*0 + 1 = -19, y = 10*1 +
    // 20*0 + 30*0 + 2 = 12, z = 30 + 3 = 33. Summing the rows would give 21 and -8 instead, which
    // is what the direct twin is expected to do.
    const MATRIX quarterTurn = {{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}};
    const float translation[3] = {1, 2, 3};
    CurrentMatrix = &quarterTurn;
    SetTransformTranslation(translation);
    TRANSFORMED_VERTEX vertex = At(10, 20, 30);
    vertex.oow = 0.5f;
    TransformVertex(&vertex);
    EXPECT_EQ(vertex.x, -19.0f);
    EXPECT_EQ(vertex.y, 12.0f);
    EXPECT_EQ(vertex.z, 33.0f);
    EXPECT_EQ(vertex.stamp, TransformStamp);
    EXPECT_EQ(vertex.oow, 0.5f) << "only the projections write oow";
}

TEST_F(TransformTest, GlideSnapsToAnEighthOfAPixelDownwardAndDirect3DDoesNot) {
    // The focal factor at 640 x 480 is 1152. For the first case 1152 / 1000 = 1.152, so x = 320 +
    // 115.2 = 435.2 and y = 240 + 57.6 = 297.6, which go down to the eighths 435.125 and 297.5. In
    // the second case 204.8 goes down to 204.75. The third shows that downward means towards minus
    // infinity: -140.8 becomes -140.8125, not -140.75.
    const struct {
        float x, y, z;
        float snappedX, snappedY;
        float exactX, exactY;
    } cases[] = {
        {100, 50, 1000, 435.125f, 297.5f, 435.2f, 297.6f},
        {-100, -50, 1000, 204.75f, 182.375f, 204.8f, 182.4f},
        // Left of the screen the biased sum lies below 2^20, where floats keep 4 fractional bits.
        {-40, 30, 100, -140.8125f, 585.5f, -140.8f, 585.6f},
        {0, 0, 5000, 320.0f, 240.0f, 320.0f, 240.0f},
    };
    for (const auto& c : cases) {
        TRANSFORMED_VERTEX snapped = At(c.x, c.y, c.z);
        // The snapped results are sums of binary fractions and can be compared exactly. The
        // unsnapped ones carry ordinary float rounding and get a tolerance.
        TransformProjectSnapped(&snapped);
        EXPECT_EQ(snapped.x, c.snappedX) << c.x << "," << c.y << "," << c.z;
        EXPECT_EQ(snapped.y, c.snappedY) << c.x << "," << c.y << "," << c.z;
        TRANSFORMED_VERTEX exact = At(c.x, c.y, c.z);
        TransformProject(&exact);
        EXPECT_NEAR(exact.x, c.exactX, 1e-3) << c.x << "," << c.y << "," << c.z;
        EXPECT_NEAR(exact.y, c.exactY, 1e-3) << c.x << "," << c.y << "," << c.z;
        for (const TRANSFORMED_VERTEX* v : {&snapped, &exact}) {
            EXPECT_EQ(v->cameraX, c.x);
            EXPECT_EQ(v->cameraY, c.y);
            EXPECT_EQ(v->z, c.z);
            // Both projections take the reciprocal depth from the table at the truncated z instead
            // of dividing, so equality with the table entry is exact.
            EXPECT_EQ(v->oow, ReciprocalTable[int(c.z)]);
            EXPECT_EQ(v->stamp, TransformStamp);
        }
    }
}

TEST_F(TransformTest, TheDepthIndexIsTruncatedAndHeldInsideTheTable) {
    // The last valid index is 56249. Depths beyond it, infinity included, take that entry, and
    // negative depths and NaN take entry 0. The limits have to be applied before the conversion to
    // int, because converting NaN or an out-of-range float is undefined in C++.
    const struct {
        float z;
        int index;
    } cases[] = {
        {999.9f, 999}, {1.5f, 1}, {0.25f, 0}, {56249.0f, 56249}, {70000.0f, 56249}, {-5.0f, 0}, {NAN, 0},
        {INFINITY, 56249},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReciprocalIndex(c.z), c.index) << c.z;
        // With x and y at zero, the depth is the one input that varies. This shows that the
        // projection goes through the same limits as ReciprocalIndex.
        TRANSFORMED_VERTEX vertex = At(0, 0, c.z);
        TransformProjectSnapped(&vertex);
        EXPECT_EQ(vertex.oow, ReciprocalTable[c.index]) << c.z;
    }
}

// The direct twins turn by M itself: the quarter turn that the transposed transform takes one
// way takes the point the other way, and the projection is the snapped one.
TEST_F(TransformTest, TheDirectTwinsApplyTheMatrixItselfAndTheTranslation) {
    // Here the rows are summed: x = 10*0 + 20*1 + 1 = 21 and y = 10*(-1) + 20*0 + 2 = -8.
    const MATRIX quarterTurn = {{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}};
    const float translation[3] = {1, 2, 3};
    CurrentMatrix = &quarterTurn;
    SetTransformTranslation(translation);
    TRANSFORMED_VERTEX vertex = At(10, 20, 30);
    vertex.oow = 0.5f;
    TransformVertexDirect(&vertex);
    EXPECT_EQ(vertex.x, 21.0f);
    EXPECT_EQ(vertex.y, -8.0f);
    EXPECT_EQ(vertex.z, 33.0f);
    EXPECT_EQ(vertex.stamp, TransformStamp);
    EXPECT_EQ(vertex.oow, 0.5f);

    // Turned to (100, 50, 1000) before the projection: the first case of the snapping test.
    const float none[3] = {0, 0, 0};
    // The translation has to go back to zero, or the turned point would miss (100, 50, 1000) and
    // the screen values borrowed from the snapping test would not hold.
    SetTransformTranslation(none);
    TRANSFORMED_VERTEX projected = At(-50, 100, 1000);
    // A mark that the projection must replace with TransformStamp.
    projected.stamp = -7;
    TransformProjectDirect(&projected);
    EXPECT_EQ(projected.x, 435.125f);
    EXPECT_EQ(projected.y, 297.5f);
    EXPECT_EQ(projected.cameraX, 100.0f);
    EXPECT_EQ(projected.cameraY, 50.0f);
    EXPECT_EQ(projected.z, 1000.0f);
    EXPECT_EQ(projected.oow, ReciprocalTable[1000]);
    EXPECT_EQ(projected.stamp, TransformStamp);
}

// A point already in view space lands where the snapped transform puts the same point under an
// identity matrix, with the same depth entry; its stamp stays as it was.
TEST_F(TransformTest, ProjectPointPutsAViewSpacePointWhereTheSnappedTransformWould) {
    // The last two depths lie above the table's end and below 1, so agreement is also checked
    // where the depth index is limited or truncates to 0.
    const float points[][3] = {{100, 50, 1000}, {-40, 30, 100}, {0, 0, 5000}, {-1234.5f, 777.25f, 999.9f},
                               {3, -4, 70000}, {8, 9, 0.25f}};
    for (const auto& p : points) {
        TRANSFORMED_VERTEX expected = At(p[0], p[1], p[2]);
        TransformProjectSnapped(&expected);
        TRANSFORMED_VERTEX point = At(p[0], p[1], p[2]);
        point.stamp = -7;
        ProjectPoint(&point);
        EXPECT_EQ(point.x, expected.x) << p[0] << "," << p[1] << "," << p[2];
        EXPECT_EQ(point.y, expected.y) << p[0] << "," << p[1] << "," << p[2];
        EXPECT_EQ(point.oow, ReciprocalTable[ReciprocalIndex(p[2])]);
        EXPECT_EQ(point.cameraX, p[0]);
        EXPECT_EQ(point.cameraY, p[1]);
        EXPECT_EQ(point.z, p[2]);
        EXPECT_EQ(point.stamp, -7) << "the stamp is the caller's";
        // The form that returns a vertex has to agree with the one that works in place, so callers
        // can use either for the same point.
        const TRANSFORMED_VERTEX made = ProjectViewPoint(p[0], p[1], p[2]);
        EXPECT_EQ(made.x, point.x);
        EXPECT_EQ(made.y, point.y);
        EXPECT_EQ(made.oow, point.oow);
    }
}

TEST_F(TransformTest, TheFocalFactorIsTheSixHundredFortyWideLengthScaledToTheScreenAndWindow) {
    // SetUp has already opened the screen at the default size. It is closed before the size
    // changes, so that the new opening works from 800 x 600.
    CloseScreen();
    ScreenWidth = 800;
    ScreenHeight = 600;
    ASSERT_EQ(OpenScreen(nullptr, 1, 0), 1);
    ViewWindowScale = 0.5f;
    // The window is set after ViewWindowScale, since the focal factor is derived from the scale
    // and a later change to the scale alone would not be taken up here.
    SetViewWindow(0, 0, 0);
    TRANSFORMED_VERTEX vertex = At(64, 0, 2000);
    // The unsnapped projection is used because 64 * 0.36 = 23.04 is not a multiple of an eighth.
    // Subtracting ScreenCentre leaves the focal factor as the quantity under test.
    TransformProject(&vertex);
    // 1152 x (800 / 640) x 0.5 / 2000 = 0.36 pixels per unit.
    EXPECT_NEAR(vertex.x - ScreenCentre.x, 64 * 0.36f, 1e-3);
}

TEST(DrawDistanceTest, TheFarPlaneStaysBeyondTheNearPlaneAndInsideTheTable) {
    // A large finite distance is cut to the table's last index, 60000 to 56249. Zero, 50, negative
    // values, NaN and infinity are treated as unusable and give the default of 42000, so infinity
    // does not behave like a merely large number.
    const struct {
        float distance, kept;
    } cases[] = {
        {42000, 42000}, {15000, 15000}, {45000, 45000}, {56249, 56249}, {60000, 56249},
        {0, 42000},     {50, 42000},    {-3, 42000},    {NAN, 42000},   {INFINITY, 42000},
    };
    for (const auto& c : cases) EXPECT_EQ(ClampDrawDistance(c.distance), c.kept) << c.distance;

    // ResetViewDefaults rewrites DrawDistance in place. With the front end in use the player's
    // value is kept within limits, 90000 becoming 56249; without it even a valid 20000 gives way
    // to the default.
    DrawDistance = 90000.0f;
    ResetViewDefaults();
    EXPECT_EQ(DrawDistance, 56249.0f);
    UseFrontEnd = 0;
    DrawDistance = 20000.0f;
    ResetViewDefaults();
    EXPECT_EQ(DrawDistance, 42000.0f) << "without the front end the default distance";
    // UseFrontEnd is a global shared by the tests in the process, so it is left switched on.
    UseFrontEnd = 1;
}

}  // namespace
