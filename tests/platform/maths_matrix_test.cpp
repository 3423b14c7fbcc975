// Vectors, matrices, quaternions, the camera matrix and the light.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "datakit/sine_table.h"
#include "platform/maths.h"
#include "support/testdir.h"

namespace {

// Every rotation reads the sine table, so each test starts from the one the kit writes.
class SineTableFixture : public testing::Test {
protected:
    // The file has to be written before it is loaded. Both asserts are fatal, so if either fails
    // gtest skips the test body and no test runs on a stale or empty table.
    void SetUp() override {
        ASSERT_EQ(WriteSineTable("."), 1);
        ASSERT_EQ(LoadSineTable(), SINE_FILE_BYTES);
    }
    TestDirectory dir;
};

// Prints one row to a line. std::to_string gives six decimals, so two cells that differ by less
// than about 1e-6 can look the same in the message.
std::string Describe(const MATRIX& m) {
    std::string text;
    for (int r = 0; r < 3; r++) {
        text += "\n  ";
        for (int c = 0; c < 3; c++) text += std::to_string(m.m[r][c]) + " ";
    }
    return text;
}

// Stops at the first cell out of tolerance, because the message already prints both matrices
// whole. The failure is not fatal, so a loop over cases goes on. With tolerance 0 the cells must
// compare equal.
void ExpectMatrixNear(const MATRIX& actual, const MATRIX& expected, float tolerance = 1e-5f) {
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++)
            if (std::fabs(actual.m[r][c] - expected.m[r][c]) > tolerance) {
                ADD_FAILURE() << "cell " << r << "," << c << " differs; actual" << Describe(actual) << "\nexpected"
                              << Describe(expected);
                return;
            }
}

// Only x, y and z are compared; the fourth member of VECTOR plays no part in the result.
void ExpectVectorNear(const VECTOR& v, float x, float y, float z, float tolerance = 1e-5f) {
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

// The initialisers in these tests put w last, after a fourth member that is not compared. A
// quaternion and its negative describe the same rotation but fail here, so an expected value must
// also have the right sign.
void ExpectQuatNear(const QUATERNION& q, const QUATERNION& expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(q.x, expected.x, tolerance);
    EXPECT_NEAR(q.y, expected.y, tolerance);
    EXPECT_NEAR(q.z, expected.z, tolerance);
    EXPECT_NEAR(q.w, expected.w, tolerance);
}

MATRIX MakeIdentity() {
    MATRIX m;
    IdentityMatrix(&m);
    return m;
}

MATRIX MakeTransposed(const MATRIX& m) {
    MATRIX t;
    TransposeMatrix(&m, &t);
    return t;
}

// The result is a·b in that order, written to a separate matrix so that the operands stay as they
// were and calls can be nested.
MATRIX MakeProduct(const MATRIX& a, const MATRIX& b) {
    MATRIX out;
    MultiplyMatrix(&a, &b, &out);
    return out;
}

using Rotation = void (*)(MATRIX*, int);

// The rotation functions multiply onto the matrix they are given, so starting from the identity
// leaves the bare rotation.
MATRIX MakeRotation(Rotation rotate, int angle) {
    MATRIX m = MakeIdentity();
    rotate(&m, angle);
    return m;
}

// Angles spread over the turn, with the ends of the range.
const ANGLES AngleCases[] = {
    {0, 0, 0}, {1024, 0, 0}, {0, 1024, 0}, {0, 0, 1024}, {100, 2000, 3000}, {4095, 4095, 4095}, {2222, 512, 3700},
};

// ---- Vectors -------------------------------------------------------------------------------

TEST(MathsVectorTest, CrossProductMayWriteOverEitherOperand) {
    const VECTOR x = {1, 0, 0, 0}, y = {0, 1, 0, 0};
    VECTOR a = x;
    // The output is also an operand here. Writing a.x = 0 before computing z would turn z =
    // a.x·y.y - a.y·y.x = 1 into 0, so the operands must be read before the result is stored. The
    // second call checks the same for the other operand.
    EXPECT_EQ(CrossProduct(&a, &a, &y), &a);
    ExpectVectorNear(a, 0, 0, 1);
    VECTOR b = y;
    CrossProduct(&b, &x, &b);
    ExpectVectorNear(b, 0, 0, 1);
    const VECTOR p = {2, 3, 4, 0}, q = {-1, 5, 0.5f, 0};
    VECTOR out;
    CrossProduct(&out, &p, &q);
    // The expected vector is (-18.5, -5, 13). Its dot product with p is -37 - 15 + 52 = 0.
    ExpectVectorNear(out, 3 * 0.5f - 4 * 5, 4 * -1 - 2 * 0.5f, 2 * 5 - 3 * -1);
    EXPECT_NEAR(DotProduct(&out, &p), 0, 1e-4) << "the cross product is perpendicular";
}

TEST(MathsVectorTest, LengthsBelowTheThresholdAreZero) {
    // The cases close in on the cut-off: three components of 0.005 have length 0.0087 and 0.01 is
    // still zero, while 0.0102 is returned as it is.
    const struct {
        VECTOR v;
        float length;
    } cases[] = {
        {{0, 0, 0, 0}, 0},       {{0.005f, 0.005f, 0.005f, 0}, 0}, {{0, 0, 0.01f, 0}, 0},
        {{0, 0.0102f, 0, 0}, 0.0102f}, {{3, 0, -4, 0}, 5},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(VectorLength(&c.v), c.length, 1e-7) << c.v.x << " " << c.v.y << " " << c.v.z;
        // The z component goes into w, so the same lengths also show that QuatLength counts w and
        // shares the cut-off.
        const QUATERNION q = {c.v.x, c.v.y, 0, 0, c.v.z};
        EXPECT_NEAR(QuatLength(&q), c.length, 1e-7) << c.v.x << " " << c.v.y << " " << c.v.z;
    }
}

TEST(MathsVectorTest, NormalisingGivesUnitVectorsAndZeroStaysZero) {
    const VECTOR zero = {0, 0, 0, 0};
    // The sevens make sure that the zero result is really written and not just left over from a
    // zeroed output.
    VECTOR out = {7, 7, 7, 0};
    EXPECT_EQ(NormalisedVector(&zero, &out), &out);
    ExpectVectorNear(out, 0, 0, 0);
    const VECTOR v = {3, 0, -4, 0};
    NormalisedVector(&v, &out);
    ExpectVectorNear(out, 0.6f, 0, -0.8f);
    // A length of 0.002 is below the cut-off under which VectorLength returns 0, yet the vector
    // must still come out with length 1.
    VECTOR w = {0, 2e-3f, 0, 0};
    Normalise(&w);
    ExpectVectorNear(w, 0, 1, 0);
}

TEST(MathsVectorTest, AddingAndNegating) {
    VECTOR a = {1, 2, 3, 0};
    const VECTOR b = {10, 20, 30, 0};
    EXPECT_EQ(AddVector(&a, &b), &a);
    ExpectVectorNear(a, 11, 22, 33);
    NegateVector(&a);
    ExpectVectorNear(a, -11, -22, -33);
    VECTOR c;
    // NegatedVector writes to its first argument and leaves the source alone, unlike NegateVector,
    // which works in place.
    NegatedVector(&c, &b);
    ExpectVectorNear(c, -10, -20, -30);
    ExpectVectorNear(b, 10, 20, 30);
}

// ---- Matrices ------------------------------------------------------------------------------

class MatrixTest : public SineTableFixture {};

TEST_F(MatrixTest, SingleRotationsAtARightAngleMatchTheirMatrices) {
    const struct {
        const char* axis;
        Rotation rotate;
        MATRIX expected;
    } cases[] = {
        {"x", RotateMatrixX, {{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}}},
        {"y", RotateMatrixY, {{{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}}},
        {"z", RotateMatrixZ, {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}}},
    };
    // A right angle is 1024 of the 4096 units in a turn. 4095 is one unit short of a full turn, so
    // it must equal a turn by -1, and the inverse of a rotation is its transpose.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.axis);
        ExpectMatrixNear(MakeRotation(c.rotate, 1024), c.expected);
        // The last angle's cosine reads the repeated quarter.
        ExpectMatrixNear(MakeRotation(c.rotate, 4095), MakeTransposed(MakeRotation(c.rotate, 1)));
    }
}

TEST_F(MatrixTest, RotationsMultiplyOnTheRight) {
    // The start matrix is not symmetric and not a rotation, so multiplying on the left instead of
    // the right would give other numbers.
    const MATRIX start = {{{1, 2, 3}, {-4, 5, 6}, {7, -8, 9}}};
    for (Rotation rotate : {RotateMatrixX, RotateMatrixY, RotateMatrixZ}) {
        MATRIX m = start;
        rotate(&m, 700);
        // The tolerance is ten times the usual one because entries as large as 9 scale up the
        // rounding error of the sines.
        ExpectMatrixNear(m, MakeProduct(start, MakeRotation(rotate, 700)), 1e-4f);
    }
}

TEST_F(MatrixTest, MatrixFromAnglesIsRxRyRzAndAgreesWithTheRotations) {
    MATRIX m;
    const ANGLES none = {0, 0, 0};
    MatrixFromAngles(&m, &none);
    // With zero angles the sines are exactly 0 and the cosines exactly 1, so the identity is
    // expected without tolerance.
    ExpectMatrixNear(m, MakeIdentity(), 0);
    const ANGLES yaw = {0, 1024, 0};
    MatrixFromAngles(&m, &yaw);
    // The sine of a right angle is stored as exactly 1, so this cell can be compared for equality.
    EXPECT_EQ(m.m[0][2], 1.0f);
    ExpectMatrixNear(m, {{{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}});

    for (const ANGLES& a : AngleCases) {
        SCOPED_TRACE(testing::Message() << a.x << " " << a.y << " " << a.z);
        MatrixFromAngles(&m, &a);
        MATRIX built;
        // The same angles are turned into a matrix in three ways: by the two direct functions and
        // by multiplying single rotations as (Rx·Ry)·Rz. A sign or order mistake in one of them
        // breaks the agreement.
        MatrixFromAnglesXYZ(&built, &a);
        ExpectMatrixNear(m, built);
        const MATRIX product =
            MakeProduct(MakeProduct(MakeRotation(RotateMatrixX, a.x), MakeRotation(RotateMatrixY, a.y)), MakeRotation(RotateMatrixZ, a.z));
        ExpectMatrixNear(m, product);
    }
}

TEST_F(MatrixTest, MatrixFromAnglesYXZTurnsAboutYFirst) {
    for (const ANGLES& a : AngleCases) {
        SCOPED_TRACE(testing::Message() << a.x << " " << a.y << " " << a.z);
        MATRIX m;
        MatrixFromAnglesYXZ(&m, &a);
        const MATRIX product =
            MakeProduct(MakeProduct(MakeRotation(RotateMatrixY, a.y), MakeRotation(RotateMatrixX, a.x)), MakeRotation(RotateMatrixZ, a.z));
        ExpectMatrixNear(m, product);
    }
    // With right angles about x and y, cell [0][1] is 1 for Ry·Rx and 0 for Rx·Ry, far more than
    // the 0.5 asked for. This shows that the two functions cannot stand in for each other.
    const ANGLES both = {1024, 1024, 0};
    MATRIX yxz, xyz;
    MatrixFromAnglesYXZ(&yxz, &both);
    MatrixFromAngles(&xyz, &both);
    EXPECT_GT(std::fabs(yxz.m[0][1] - xyz.m[0][1]), 0.5f) << "the order changes the result";
}

TEST_F(MatrixTest, ProductsAndTheirTransposes) {
    // Small whole numbers keep the products exact in a float, so the comparisons allow no
    // tolerance. Cell [0][1], for example, is 1·-1 + 2·1 + 3·4 = 13.
    const MATRIX a = {{{1, 2, 3}, {4, 5, 6}, {7, 8, 10}}};
    const MATRIX b = {{{0, -1, 2}, {3, 1, 0}, {-2, 4, 1}}};
    const MATRIX expected = {{{0, 13, 5}, {3, 25, 14}, {4, 41, 24}}};
    ExpectMatrixNear(MakeProduct(a, b), expected, 0);
    MATRIX out;
    // The transpose is taken of the whole product, (a·b)ᵀ, and not of one operand.
    MultiplyMatrixTransposed(&a, &b, &out);
    ExpectMatrixNear(out, MakeTransposed(expected), 0);
    ExpectMatrixNear(MakeTransposed(MakeTransposed(a)), a, 0);
}

TEST_F(MatrixTest, OrthonormalisingKeepsTheForwardColumnsDirection) {
    MATRIX m = {{{0.9f, 0.3f, 0.0f}, {0.2f, 1.1f, 0.1f}, {0.1f, -0.2f, 2.0f}}};
    OrthonormaliseMatrix(&m);
    // A matrix times its transpose gives the identity when its columns are unit vectors at right
    // angles to one another.
    ExpectMatrixNear(MakeProduct(MakeTransposed(m), m), MakeIdentity());
    // Column 2 is (0, 0.1, 2) and may only be rescaled, here by its length of about 2.0025. The
    // other columns are the ones bent to fit it.
    const float length = std::sqrt(0.0f + 0.01f + 4.0f);
    EXPECT_NEAR(m.m[0][2], 0.0f / length, 1e-6);
    EXPECT_NEAR(m.m[1][2], 0.1f / length, 1e-6);
    EXPECT_NEAR(m.m[2][2], 2.0f / length, 1e-6);
    EXPECT_GT(m.m[1][1], 0.9f) << "column 1 stays close to where it was";
}

TEST_F(MatrixTest, AxisAngleAboutYTurnsTheOtherWayFromRotateMatrixY) {
    const VECTOR y = {0, 1, 0, 0};
    for (int angle : {0, 300, 1024, 2048, 3000, 4095}) {
        SCOPED_TRACE(angle);
        MATRIX m;
        AxisAngleMatrix(angle, &y, &m);
        // The transpose of a rotation is the turn by the opposite angle, so this pins down the
        // sign convention of AxisAngleMatrix against that of RotateMatrixY.
        ExpectMatrixNear(m, MakeTransposed(MakeRotation(RotateMatrixY, angle)));
    }
}

TEST_F(MatrixTest, AxisAngleLeavesItsAxisWhereItIs) {
    // The length is 3, so the unit axis is (1/3, -2/3, 2/3). It has no zero component, which
    // brings every term of the matrix into play.
    VECTOR axis = {1, -2, 2, 0};
    Normalise(&axis);
    MATRIX m;
    AxisAngleMatrix(777, &axis, &m);
    ExpectMatrixNear(MakeProduct(MakeTransposed(m), m), MakeIdentity());
    // ApplyMatrix takes its matrix through this pointer, so it must be set before the call and the
    // matrix must still exist when the call is made.
    CurrentMatrix = &m;
    VECTOR v = axis;
    ApplyMatrix(&v);
    ExpectVectorNear(v, axis.x, axis.y, axis.z);
    // The trace of a rotation is 1 + 2·cos(angle) whatever the axis. It checks the size of the
    // turn but not its direction, since cosine is the same for both signs.
    const float expectedTrace = 1.0f + 2.0f * GetCosine(777);
    EXPECT_NEAR(m.m[0][0] + m.m[1][1] + m.m[2][2], expectedTrace, 1e-5) << "it turns by the angle";
}

TEST_F(MatrixTest, ApplyingTheCurrentMatrixAndItsTranspose) {
    const MATRIX turn = MakeRotation(RotateMatrixZ, 1024);
    CurrentMatrix = &turn;
    VECTOR v = {1, 0, 5, 0};
    ApplyMatrix(&v);
    ExpectVectorNear(v, 0, 1, 5);
    // ApplyMatrix overwrote v, so the input is set again. A quarter turn about z takes (1, 0) to
    // (0, 1), and the transpose takes it to (0, -1).
    v = {1, 0, 5, 0};
    ApplyMatrixTransposed(&v);
    ExpectVectorNear(v, 0, -1, 5);
}

TEST(MathsTranslationTest, SetTransformTranslationCopiesTheTriple) {
    const float triple[3] = {1.5f, -2.0f, 300.0f};
    SetTransformTranslation(triple);
    EXPECT_EQ(TransformTranslation[0], 1.5f);
    EXPECT_EQ(TransformTranslation[1], -2.0f);
    EXPECT_EQ(TransformTranslation[2], 300.0f);
}

// ---- Quaternions ---------------------------------------------------------------------------

class QuatTest : public SineTableFixture {};

TEST_F(QuatTest, NormalisingAZeroQuaternionGivesTheIdentity) {
    QUATERNION q = {0, 0, 0, 0, 0};
    EXPECT_EQ(QuatNormalise(&q), &q);
    ExpectQuatNear(q, {0, 0, 0, 0, 1}, 0);
    // The length is 5. The negative w is kept, so normalising does not switch to the equivalent
    // quaternion with a positive w.
    q = {0, 3, 0, 0, -4};
    QuatNormalise(&q);
    ExpectQuatNear(q, {0, 0.6f, 0, 0, -0.8f});
}

TEST_F(QuatTest, MatrixToQuatUndoesFloatQuatToMatrix) {
    const float h = std::sqrt(0.5f);
    QUATERNION skew = {0.1f, -0.2f, 0.3f, 0, 0.9f};
    QuatNormalise(&skew);
    // The cases all have w above zero. Since q and -q give the same matrix, the sign cannot be
    // recovered from it, and the way back is expected to choose the positive w.
    const QUATERNION cases[] = {{0, 0, 0, 0, 1}, {h, 0, 0, 0, h}, {0, -h, 0, 0, h}, {0.5f, 0.5f, 0.5f, 0, 0.5f}, skew};
    for (const QUATERNION& q : cases) {
        SCOPED_TRACE(testing::Message() << q.x << " " << q.y << " " << q.z << " " << q.w);
        MATRIX m;
        FloatQuatToMatrix(&q, &m);
        ExpectMatrixNear(MakeProduct(MakeTransposed(m), m), MakeIdentity());
        QUATERNION back;
        MatrixToQuat(&m, &back);
        ExpectQuatNear(back, q);
    }
}

TEST_F(QuatTest, QuatFromAnglesIsRzRyRx) {
    // Even angles, whose half angles the table holds exactly.
    const ANGLES cases[] = {{0, 0, 0}, {1024, 0, 0}, {0, 2048, 0}, {0, 0, 3072}, {100, 2000, 3000}, {4094, 512, 1234 * 2}};
    for (const ANGLES& a : cases) {
        SCOPED_TRACE(testing::Message() << a.x << " " << a.y << " " << a.z);
        QUATERNION q;
        QuatFromAngles(&a, &q);
        EXPECT_NEAR(QuatDot(&q, &q), 1.0f, 1e-6);
        MATRIX m;
        FloatQuatToMatrix(&q, &m);
        MATRIX expected = MakeIdentity();
        // The rotations multiply on the right, so these calls in this order build Rz·Ry·Rx, the
        // reverse of what MatrixFromAngles gives for the same angles.
        RotateMatrixZ(&expected, a.z);
        RotateMatrixY(&expected, a.y);
        RotateMatrixX(&expected, a.x);
        ExpectMatrixNear(m, expected);
    }
}

TEST_F(QuatTest, TheHamiltonProductComposesRotations) {
    const QUATERNION i = {1, 0, 0, 0, 0}, j = {0, 1, 0, 0, 0};
    QUATERNION k;
    // i·j = k fixes the order of the operands; the other way round the result would be -k.
    QuatMultiply(&i, &j, &k);
    ExpectQuatNear(k, {0, 0, 1, 0, 0}, 0);

    const ANGLES first = {300, 0, 1000}, second = {0, 1500, 200};
    QUATERNION a, b, ab;
    QuatFromAngles(&first, &a);
    QuatFromAngles(&second, &b);
    QuatMultiply(&a, &b, &ab);
    MATRIX ma, mb, mab;
    FloatQuatToMatrix(&a, &ma);
    FloatQuatToMatrix(&b, &mb);
    FloatQuatToMatrix(&ab, &mab);
    ExpectMatrixNear(mab, MakeProduct(ma, mb));

    // The output may be either operand. The results must equal the separate one exactly, which
    // would fail if a component were overwritten before its last use.
    QUATERNION inPlace = a;
    QuatMultiply(&inPlace, &b, &inPlace);
    ExpectQuatNear(inPlace, ab, 0);
    inPlace = b;
    QuatMultiply(&a, &inPlace, &inPlace);
    ExpectQuatNear(inPlace, ab, 0);
}

TEST_F(QuatTest, TheConjugateUndoesARotation) {
    const ANGLES angles = {123, 2345, 3456};
    QUATERNION q, conjugate, product;
    QuatFromAngles(&angles, &q);
    conjugate = q;
    // Negating x, y and z gives the conjugate, which is the inverse only because q has length 1.
    // Negating all four members of that afterwards restores the vector and leaves w negative.
    QuatNegateVector(&conjugate);
    QuatMultiply(&q, &conjugate, &product);
    ExpectQuatNear(product, {0, 0, 0, 0, 1});
    QuatNegate(&conjugate);
    ExpectQuatNear(conjugate, {q.x, q.y, q.z, 0, -q.w}, 0);
}

TEST_F(QuatTest, SumsDifferencesAndBlends) {
    QUATERNION a = {1, 2, 3, 0, 4};
    const QUATERNION b = {5, 6, 7, 0, 8};
    QUATERNION out;
    // The sum goes to the third argument, but the returned pointer is the first, so a chained call
    // would work on a and not on the sum.
    EXPECT_EQ(QuatAdd(&a, &b, &out), &a);
    ExpectQuatNear(out, {6, 8, 10, 0, 12}, 0);
    EXPECT_EQ(QuatSubtract(&a, &b, &out), &a);
    ExpectQuatNear(out, {-4, -4, -4, 0, -4}, 0);
    // A quarter of the way from 1 to 5 is 2. The blend is not normalised: (2, 3, 4, 5) is expected
    // as it stands.
    QuatLerp(&a, &b, 0.25f, &out);
    ExpectQuatNear(out, {2, 3, 4, 0, 5}, 0);
    EXPECT_EQ(QuatDot(&a, &b), 5 + 12 + 21 + 32);
    QuatIdentity(&out);
    ExpectQuatNear(out, {0, 0, 0, 0, 1}, 0);
}

// ---- Camera and lighting -------------------------------------------------------------------

class MathsCameraTest : public SineTableFixture {};

TEST_F(MathsCameraTest, UpdateCameraMatrixBuildsTheMatrixAndItsTranspose) {
    CameraAngles = {100, 2000, 3000};
    // The angles reach CameraMatrix and its transpose only through this call, so it has to follow
    // a change of CameraAngles.
    UpdateCameraMatrix();
    MATRIX expected;
    MatrixFromAngles(&expected, &CameraAngles);
    ExpectMatrixNear(CameraMatrix, expected, 0);
    ExpectMatrixNear(CameraMatrixTransposed, MakeTransposed(expected), 0);
}

TEST_F(MathsCameraTest, LookingAtATargetGivesRightDownAndForwardRows) {
    // The up vectors point along negative y in the level cases, so the down row is positive y. On
    // the slope, forward is (0, 0.6, 0.8); taking that part out of (0, 1, 0) leaves (0, 0.64,
    // -0.48), which has length 0.8 and becomes (0, 0.8, -0.6). Right is down × forward.
    const struct {
        const char* what;
        VECTOR position, target, up;
        MATRIX rows;
    } cases[] = {
        {"along +z", {0, 0, 0, 0}, {0, 0, 10, 0}, {0, -1, 0, 0}, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
        {"along +x", {1, 2, 3, 0}, {11, 2, 3, 0}, {0, -1, 0, 0}, {{{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}}},
        {"down a slope", {0, 0, 0, 0}, {0, 3, 4, 0}, {0, -1, 0, 0},
         {{{1, 0, 0}, {0, 0.8f, -0.6f}, {0, 0.6f, 0.8f}}}},
        {"rolled", {0, 0, 0, 0}, {0, 0, 5, 0}, {-1, 0, 0, 0}, {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The position is read from this variable and not passed in, so it must be set first.
        // Along +x the direction is (11, 2, 3) - (1, 2, 3) = (10, 0, 0).
        CameraPosition = c.position;
        SetCameraLookAt(&c.target, &c.up);
        ExpectMatrixNear(CameraMatrix, c.rows);
        ExpectMatrixNear(CameraMatrixTransposed, MakeTransposed(CameraMatrix), 0);
    }
}

TEST_F(MathsCameraTest, TheLightIsAUnitVectorOrTheViewDirection) {
    SetLightVector(0, -3, 4);
    ExpectVectorNear(LightDirection, 0, -0.6f, 0.8f);

    CameraAngles = {300, 1500, 20};
    UpdateCameraMatrix();
    SetViewLight();
    // SetViewLight leaves CurrentMatrix pointing at the camera matrix, so a caller that was using
    // another matrix must set it again. The light itself is the forward row of the camera.
    EXPECT_EQ(CurrentMatrix, &CameraMatrix);
    ExpectVectorNear(LightDirection, CameraMatrix.m[2][0], CameraMatrix.m[2][1], CameraMatrix.m[2][2]);
}

}  // namespace
